#!/usr/bin/env bash
# Runs one case of the bad-input catalogue (tests/fixtures/bad-inputs/manifest.txt) against the
# real program: a copy of the resource root with the one file broken, the player's saved progress,
# a fixed seed. The run must reach its last frame without a crash or a sanitizer report, end where
# the case says, log what it says, and leave the player's coins and finished levels as they were.
#   bad-input.sh GAME ASSETS MANIFEST CASE
set -euo pipefail
game="$1"
assets="$2"
manifest="$3"
name="$4"
fixtures="$(cd "$(dirname "$manifest")" && pwd)"
line=$(grep -E "^$name \| " "$manifest") || { echo "$name: not in $manifest"; exit 1; }
IFS='|' read -r _ run start break scene message keeps <<<"$line"
trim() { local s="$1"; s="${s#"${s%%[![:space:]]*}"}"; printf '%s' "${s%"${s##*[![:space:]]}"}"; }
run=$(trim "$run") start=$(trim "$start") break=$(trim "$break") scene=$(trim "$scene")
message=$(trim "$message") keeps=$(trim "$keeps")

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# Hard links cost nothing; a broken file is always a new file, so the real root is never touched.
cp -al "$assets" "$work/assets"
mkdir -p "$work/data"
settings="$work/data/settings.txt"
cp "$fixtures/progress.txt" "$settings"
read -r what a b <<<"$break"
case "$what" in
  put) rm -f "$work/assets/$b"; cp "$fixtures/$a" "$work/assets/$b" ;;
  delete) [ -e "$work/assets/$a" ] || { echo "$name: $a is not in the resource root"; exit 1; }
          rm -f "$work/assets/$a" ;;
  settings) cp "$fixtures/$a" "$settings" ;;
  settings-link) rm -f "$settings"; ln -s "$a" "$settings" ;;
  *) echo "$name: unknown break \"$break\""; exit 1 ;;
esac

args=(--assets "$work/assets" --seed 1 --dump-state "$work/state.json")
frames=400
if [ "$start" != menu ]; then args+=(--level "$start"); frames=600; fi
args+=(--frames "$frames")
# Mesa's drivers, loaded and unloaded under a window, leave allocations the leak checker cannot
# name: window runs are checked for everything else; headless runs for leaks too.
if [ "$run" = window ]; then export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"; else args+=(--headless); fi
rc=0
# A run that hangs or floods its log is a failure too, not a full disk.
( ulimit -f 65536
  SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy TUMBLEKIN_DATA_DIR="$work/data" \
    timeout 300 "$game" "${args[@]}" >"$work/log" 2>&1 ) || rc=$?
fail() { echo "$name: $*"; echo "--- log"; tail -30 "$work/log"; exit 1; }
[ "$rc" -eq 0 ] || fail "the game ended with status $rc"
! grep -qE 'AddressSanitizer|LeakSanitizer|runtime error:' "$work/log" || fail "a sanitizer report"
grep -q "\"frame\": $frames," "$work/state.json" || fail "the run did not reach frame $frames"
got=$(sed -n 's/^  "scene": "\([A-Za-z]*\)".*/\1/p' "$work/state.json")
[ "$got" = "$scene" ] || fail "ended in $got, not in $scene"
case "$message" in
  -) ! grep -q 'Assert error' "$work/log" || fail "an assertion box nobody expected" ;;
  assert) grep -q 'Assert error' "$work/log" || fail "no assertion box" ;;
  *) grep -qF -- "$message" "$work/log" || fail "the log does not say \"$message\"" ;;
esac

# What the settings file says of a key after the run (the last line of it), and the check of it.
value() { sed -n "s/^[a-z]* \"$1\" = \(.*\)\$/\1/p" "$settings" | tail -1; }
[ "$keeps" != progress ] || keeps="coins=1234 Lev1.tmx Lev2.tmx lang=1"
for k in $keeps; do
  [ "$k" != - ] || continue
  [ -f "$settings" ] || fail "the settings file is gone"
  case "$k" in
    coins=*) [ "$(value coins | sed 's/\.0*$//')" -ge "${k#coins=}" ] 2>/dev/null \
               || fail "coins went from ${k#coins=} to \"$(value coins)\" in the file"
             [ "$(sed -n 's/^  "coins": \([0-9-]*\),$/\1/p' "$work/state.json")" -ge "${k#coins=}" ] \
               || fail "the game counts $(sed -n 's/^  "coins": \(.*\),$/\1/p' "$work/state.json") coins, not ${k#coins=}" ;;
    *=*) [ "$(value "${k%%=*}")" = "${k#*=}" ] || fail "${k%%=*} is \"$(value "${k%%=*}")\", not ${k#*=}" ;;
    *) [ "$(value "$k")" = true ] || fail "$k is no longer finished" ;;
  esac
done
if [ "$what" = settings ]; then
  cmp -s "$fixtures/$a" "$settings.bad" || fail "the damaged settings file was not kept whole as settings.txt.bad"
fi
if [ "$what" = settings ] || [ "$what" = settings-link ]; then
  [ -f "$settings" ] && [ ! -L "$settings" ] || fail "the settings file is not a plain file again"
  tail -1 "$settings" | grep -q '^# end$' || fail "the settings file was not written back whole"
fi
case "$message" in
  -) said="nothing" ;;
  assert) said=$(grep -m1 'Assert error' "$work/log") ;;
  *) said=$(grep -m1 -F -- "$message" "$work/log") ;;
esac
echo "$name: ended in $got after $frames frames, progress kept; the log: ${said//$work/}"
echo "bad input ok"
