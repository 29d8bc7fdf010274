#!/usr/bin/env bash
# Draws one scene of scenes.txt through the offscreen driver and compares it with its reference;
# with --update, keeps the picture as the new reference instead.
#   shot.sh GAME ASSETS SHOTDIFF OUTDIR NAME [--update]
set -euo pipefail
game="$1" assets="$2" shotdiff="$3" out="$4" name="$5" mode="${6:-compare}"
here="$(cd "$(dirname "$0")" && pwd)"

line="$(awk -v n="$name" '$1 == n && $1 !~ /^#/' "$here/scenes.txt")"
[ -n "$line" ] || { echo "no scene $name in scenes.txt"; exit 2; }
read -r _ frames settings replay expect options <<<"$line"
scene="${expect%%/*}"
flag=""
[ "$scene" = "$expect" ] || flag="${expect#*/}"

mkdir -p "$out"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/data"
[ "$settings" = - ] || cp "$here/data/$settings.txt" "$work/data/settings.txt"
# A settings file may come with the scores it had reached.
[ "$settings" = - ] || [ ! -f "$here/data/$settings.leaderboard.txt" ] ||
  cp "$here/data/$settings.leaderboard.txt" "$work/data/leaderboard.txt"
args=(--assets "$assets" --seed 1 --frames "$frames" --screenshot "$out/$name.png" --dump-state "$work/state.json")
[ "$replay" = - ] || args+=(--replay "$here/replays/$replay.txt")
# shellcheck disable=SC2206
[ -z "${options:-}" ] || args+=($options)

# The GL driver's own modules allocate what a leak checker cannot name (see tests/e2e/startup.sh).
if ! TUMBLEKIN_DATA_DIR="$work/data" SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
     ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" "$game" "${args[@]}" 2>"$work/log.txt"; then
  tail -20 "$work/log.txt"
  echo "$name: the game failed"
  exit 1
fi
got="$(sed -n 's/.*"scene": "\([A-Za-z]*\)".*/\1/p' "$work/state.json")"
[ "$got" = "$scene" ] || { echo "$name: the run ended in $got, not in $scene"; exit 1; }
[ -z "$flag" ] || grep -q "\"$flag\": true" "$work/state.json" || { echo "$name: the run ended without $flag"; exit 1; }

ref="$here/references/$name.png"
if [ "$mode" = --update ]; then
  "$shotdiff" pack "$out/$name.png" "$ref"
  echo "$name: kept as $ref ($(stat -c %s "$ref") bytes)"
  exit 0
fi
[ -f "$ref" ] || { echo "$name: no reference $ref (make update-references writes it)"; exit 1; }
set +e
"$shotdiff" compare "$ref" "$out/$name.png" "$out/$name-diff.png"
rc=$?
set -e
case $rc in
  0) echo "$name: like its reference" ;;
  1) echo "$name: differs from $ref; the picture is $out/$name.png, the differences (magenta) $out/$name-diff.png" ;;
esac
exit $rc
