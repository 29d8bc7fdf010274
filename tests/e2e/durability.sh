#!/usr/bin/env bash
# Kills the game at random moments while a random player changes settings, collects coins and
# plays, KILLS times over the same saved data (argument 3, or DURABILITY_KILLS for the long form);
# each run first goes shopping (shopping.replay). It starts from saved progress: coins to spend and
# the first levels finished. After every kill the settings file must read back whole, no finished
# level may have become unfinished, and the balance may have gone down only by what was bought.
#
# Telling a purchase from a loss: buying sets a good's flag together with the lower balance, and
# only play uses a good up (worn out in a level, or the immortality spent on leaving one) or picks
# coins up. So after a run that started no level the balance is exactly what it was, less the
# price of each good that turned on, plus the social-page reward if its flag turned on; and no
# good turned off. A run that started L levels (the log says "starting level") may also have
# bought and used up each good up to L times, and picked coins up, which the check allows for.
#
# Then the repair of a damaged settings file is killed, REPAIR_KILLS times (argument 4, default
# 300): with the disk calls slowed by a preloaded shim (argument 5) a kill lands inside the
# repair, between its steps, and the next start must still find the coins and finished levels.
set -euo pipefail
game="$1"
assets="$2"
kills="${DURABILITY_KILLS:-${3:-100}}"
repairs="${REPAIR_KILLS:-${4:-300}}"
shim="${5:-}"
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export TUMBLEKIN_DATA_DIR="$work/data"
settings="$TUMBLEKIN_DATA_DIR/settings.txt"
mkdir -p "$TUMBLEKIN_DATA_DIR"
cat >"$settings" <<'END'
# settings
bool "Lev1.tmx" = true
bool "Lev2.tmx" = true
int "coins" = 1000000
# end
END

goods="isArmor isBoots isHelmet isKnife isImmortality"
price() { case "$1" in isArmor) echo 200 ;; isImmortality) echo 3000 ;; *) echo 100 ;; esac; }
# The saved value of a key, or its default.
value() { sed -n "s/^[a-z]* \"$1\" = \(.*\)\$/\1/p" "$2" | tail -1; }
flag() { [ "$(value "$1" "$2")" = true ] && echo 1 || echo 0; }
coins() { local v; v=$(value coins "$1"); echo "${v:-0}"; }

cp "$settings" "$work/before"
exact=0 allowed=0 bought=0 spent=0 played=0
for i in $(seq 1 "$kills"); do
  "$game" --assets "$assets" --headless --random-player --replay "$here/shopping.replay" --seed "$i" \
      --frames 100000000 >/dev/null 2>"$work/log" &
  pid=$!
  ms=$(( RANDOM % 1200 + 50 ))
  sleep "$(( ms / 1000 )).$(printf %03d $(( ms % 1000 )))"
  kill -9 "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  [ ! -e "$settings.bad" ] || { echo "kill $i: the settings file was found damaged"; exit 1; }
  [ -f "$settings" ] || { echo "kill $i: the settings file is gone"; exit 1; }
  head -1 "$settings" | grep -q '^# settings$' || { echo "kill $i: the settings file lost its start"; exit 1; }
  tail -1 "$settings" | grep -q '^# end$' || { echo "kill $i: the settings file was cut off"; exit 1; }
  for k in 1 2 3 4 5 6; do
    if [ "$(flag "Lev$k.tmx" "$work/before")" = 1 ] && [ "$(flag "Lev$k.tmx" "$settings")" = 0 ]; then
      echo "kill $i: Lev$k.tmx became unfinished"; exit 1
    fi
  done
  levels=$(grep -c '^\[info\] starting level ' "$work/log" || true)
  paid=0 reuse=0 lost=""
  for g in $goods; do
    was=$(flag "$g" "$work/before") now=$(flag "$g" "$settings")
    [ "$was$now" != 01 ] || { paid=$(( paid + $(price "$g") )); bought=$(( bought + 1 )); }
    [ "$was$now" != 10 ] || [ "$levels" -gt 0 ] || lost="$lost $g"
    reuse=$(( reuse + levels * $(price "$g") ))
  done
  [ -z "$lost" ] || { echo "kill $i: lost goods nobody used:$lost"; exit 1; }
  drop=$(( $(coins "$work/before") - $(coins "$settings") ))
  reward=0
  [ "$(flag isFacebook "$work/before")$(flag isFacebook "$settings")" != 01 ] || reward=3000
  if [ "$levels" -eq 0 ]; then
    exact=$(( exact + 1 ))
    [ "$drop" -eq $(( paid - reward )) ] || {
      echo "kill $i: the balance went from $(coins "$work/before") to $(coins "$settings"); the goods bought cost" \
           "$paid and the reward paid $reward"
      exit 1; }
  else
    allowed=$(( allowed + 1 )) played=$(( played + levels ))
    [ "$drop" -le $(( paid + reuse - reward )) ] || {
      echo "kill $i: the balance went down by $drop, more than $paid spent and $reuse for goods used up in $levels levels"
      exit 1; }
  fi
  [ "$drop" -le 0 ] || spent=$(( spent + drop ))
  cp "$settings" "$work/before"
done

# The repair: a damaged file that still holds the progress, the game killed while it mends it.
recovered=0 cut=0
if [ -n "$shim" ] && [ "$repairs" -gt 0 ]; then
  for i in $(seq 1 "$repairs"); do
    rm -f "$TUMBLEKIN_DATA_DIR"/settings.txt*
    { echo '# settings'; echo 'bool "Lev1.tmx" = true'; echo 'bool "Lev2.tmx" = true'; echo 'int "coins" = 1234'
      # Cut off in the middle of a line, or a line nobody can read before the end marker.
      if [ $(( i % 2 )) = 0 ]; then printf 'bool "isHel'; else echo 'int "lang" = one'; echo '# end'; fi
    } >"$settings"
    LD_PRELOAD="$shim" SLOW_DISK_MS=8 "$game" --assets "$assets" --headless --frames 100000000 >/dev/null 2>&1 &
    pid=$!
    ms=$(( RANDOM % 120 ))
    sleep "0.$(printf %03d "$ms")"
    kill -9 "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    [ -f "$settings" ] || cut=$(( cut + 1 ))
    # The next start, on a disk at full speed.
    "$game" --assets "$assets" --headless --frames 1 --dump-state "$work/state.json" >/dev/null 2>"$work/log"
    ! grep -q 'recovered' "$work/log" || recovered=$(( recovered + 1 ))
    for k in Lev1.tmx Lev2.tmx; do
      [ "$(flag "$k" "$settings")" = 1 ] || { echo "repair kill $i: $k is no longer finished"; cat "$work/log"; exit 1; }
    done
    [ "$(coins "$settings")" = 1234 ] || { echo "repair kill $i: the file holds $(coins "$settings") coins, not 1234"; exit 1; }
    grep -q '^  "coins": 1234,$' "$work/state.json" || { echo "repair kill $i: the game does not count 1234 coins"; exit 1; }
    [ -f "$settings.bad" ] || { echo "repair kill $i: the damaged file was not kept as settings.txt.bad"; exit 1; }
    ! ls "$TUMBLEKIN_DATA_DIR" | grep -q '\.tmp' || { echo "repair kill $i: temporary files were left:" \
      "$(ls "$TUMBLEKIN_DATA_DIR")"; exit 1; }
  done
  echo "repair kills: $repairs, progress kept after every one; $cut left no settings file, $recovered starts recovered it"
fi
echo "kills: $kills, settings whole after every one; $exact with the balance checked exactly, $allowed after" \
     "playing ($played levels started); $bought goods bought, $spent coins spent, balance now $(coins "$settings")"
echo "durability ok"
