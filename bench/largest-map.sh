#!/usr/bin/env bash
# What the largest map the loader accepts costs (largest-map.py writes it in place of the first
# level): its load, the mean and worst frame of play, drawn by the real renderer on the offscreen
# driver, and the resident memory. Figures only, nothing asserted.
#   largest-map.sh GAME ASSETS
set -euo pipefail
game="$1"
assets="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp -al "$assets" "$work/assets"
rm -f "$work/assets/Tiles/45/Lev1.tmx"
python3 "$(dirname "$0")/largest-map.py" "$assets/Tiles/45/Lev1.tmx" "$work/assets/Tiles/45/Lev1.tmx"
mkdir -p "$work/data"
for level in "largest map (256 x 256 tiles, 8 layers, 2048 objects)" "the first level as shipped"; do
  [ "$level" != "the first level as shipped" ] || cp "$assets/Tiles/45/Lev1.tmx" "$work/assets/Tiles/45/Lev1.tmx"
  SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy TUMBLEKIN_DATA_DIR="$work/data" \
    "$game" --assets "$work/assets" --level Lev1.tmx --seed 1 --frames 900 --timings >"$work/out" 2>&1
  echo "$level:"
  sed -n 's/^timing playing [0-9]* \(.*\)/  first playing frame (builds the level) \1 ms/p; s/^timing play-frames \([0-9]*\) mean \([0-9.]*\) worst \([0-9.]*\)/  \1 frames of play: mean \2 ms, worst \3 ms/p; s/^timing VmHWM:[[:space:]]*\(.*\)/  peak resident memory \1/p' "$work/out"
done
