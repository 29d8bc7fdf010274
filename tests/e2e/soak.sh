#!/usr/bin/env bash
# A seeded random player drives the real game headless through the menus and the levels: no
# crash, no sanitizer report, and the settings file still whole at the end. FRAMES frames per
# seed (default 20000); the peak memory of each run is printed.
set -euo pipefail
game="$1"
assets="$2"
frames="${3:-20000}"
seeds="${4:-1 2 3}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
for seed in $seeds; do
  export TUMBLEKIN_DATA_DIR="$work/data-$seed"
  /usr/bin/time -f "%M" -o "$work/mem-$seed" "$game" --assets "$assets" --headless --random-player --seed "$seed" \
      --frames "$frames" --dump-state "$work/state-$seed.json" 2>"$work/log-$seed.txt" \
    || { echo "seed $seed: the game failed"; tail -40 "$work/log-$seed.txt"; exit 1; }
  grep -q '"frame": '"$frames" "$work/state-$seed.json" || { echo "seed $seed: the run stopped early"; exit 1; }
  if [ -f "$TUMBLEKIN_DATA_DIR/settings.txt" ]; then
    tail -1 "$TUMBLEKIN_DATA_DIR/settings.txt" | grep -q '^# end$' || { echo "seed $seed: settings file damaged"; exit 1; }
  fi
  [ ! -e "$TUMBLEKIN_DATA_DIR/settings.txt.bad" ] || { echo "seed $seed: settings were found damaged"; exit 1; }
  scene=$(sed -n 's/.*"scene": "\([A-Za-z]*\)".*/\1/p' "$work/state-$seed.json")
  echo "seed $seed: $frames frames, ended in $scene, peak memory $(cat "$work/mem-$seed") kB"
done
echo "soak ok"
