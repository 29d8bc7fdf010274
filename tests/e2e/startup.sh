#!/usr/bin/env bash
# The real program, run headless: the splash at 100 frames, the main menu at 400, a replay
# recorded back unchanged, and screenshots drawn through the offscreen driver.
set -euo pipefail
trap 'tail -20 "$work/log.txt" 2>/dev/null' ERR
game="$1"
assets="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export TUMBLEKIN_DATA_DIR="$work/data"
export SDL_AUDIODRIVER=dummy

scene_of() { sed -n 's/.*"scene": "\([A-Za-z]*\)".*/\1/p' "$1"; }

"$game" --assets "$assets" --headless --seed 7 --frames 100 --dump-state "$work/s100.json" 2>>"$work/log.txt"
[ "$(scene_of "$work/s100.json")" = PreIntro ] || { echo "frame 100: $(scene_of "$work/s100.json"), not the splash"; exit 1; }
"$game" --assets "$assets" --headless --seed 7 --frames 400 --dump-state "$work/s400.json" 2>>"$work/log.txt"
[ "$(scene_of "$work/s400.json")" = Intro ] || { echo "frame 400: $(scene_of "$work/s400.json"), not the main menu"; exit 1; }
grep -q '"frame": 400' "$work/s400.json" || { echo "the run did not stop at frame 400"; exit 1; }

printf '# tumblekin replay 1\n5 key-down Right\n9 touch-began 0 500 300\n12 touch-ended 0 510 300\n50 key-up Right\n' > "$work/in.txt"
"$game" --assets "$assets" --headless --replay "$work/in.txt" --record "$work/out.txt" 2>>"$work/log.txt"
diff "$work/in.txt" "$work/out.txt" || { echo "the recorded replay differs from the one played"; exit 1; }

printf '1 fly\n' > "$work/bad.txt"
if "$game" --assets "$assets" --headless --replay "$work/bad.txt" 2>"$work/err.txt"; then
  echo "a broken replay was accepted"; exit 1
fi
grep -q "line 1: unknown event" "$work/err.txt" || { echo "no clear error for a broken replay"; cat "$work/err.txt"; exit 1; }
if "$game" --assets "$assets" --headless --stage victory 2>"$work/err.txt"; then
  echo "an unknown --stage was accepted"; exit 1
fi
grep -q "takes game-over or level-door" "$work/err.txt" || { echo "no clear error for an unknown stage"; cat "$work/err.txt"; exit 1; }

# A look at a room: once the intro is over the hero and the camera are in the room asked for.
"$game" --assets "$assets" --headless --seed 7 --level Lev2.tmx --room 1,1 --frames 240 --dump-state "$work/room.json" 2>>"$work/log.txt"
grep -q '"room": {"left": 900, "right": 1800, "bottom": 0, "top": 540}' "$work/room.json" || { echo "--room 1,1 shows another room"; grep room "$work/room.json"; exit 1; }
for bad in "--room 1,1" "--level Lev2.tmx --room 1" "--level Lev2.tmx --room a,b"; do
  # shellcheck disable=SC2086
  if "$game" --assets "$assets" --headless --frames 1 $bad 2>"$work/err.txt"; then echo "$bad was accepted"; exit 1; fi
  grep -q -- "--room" "$work/err.txt" || { echo "no clear error for $bad"; cat "$work/err.txt"; exit 1; }
done

# The GL driver loads and unloads modules of its own, whose allocations a leak checker cannot
# name; leaks in the game's code are the unit tests' business.
for frames in 100 400; do
  ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" SDL_VIDEODRIVER=offscreen "$game" --assets "$assets" --frames "$frames" --screenshot "$work/shot$frames.png" 2>>"$work/log.txt"
  [ "$(stat -c %s "$work/shot$frames.png")" -gt 2000 ] || { echo "no screenshot at frame $frames"; exit 1; }
done
echo "startup ok"
