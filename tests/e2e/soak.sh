#!/usr/bin/env bash
# A seeded random player drives the real game headless through the menus and the levels: no
# crash, no sanitizer report, and the settings file still whole at the end. FRAMES frames per
# seed (default 20000). Each run samples its resident memory (every FRAMES/200 frames) and
# reports, without judging, the peak and how much it grew after warm-up: from frame WARMUP
# (default 20000, or half the run when that is shorter) to the end.
set -euo pipefail
game="$1"
assets="$2"
frames="${3:-20000}"
seeds="${4:-1 2 3}"
warmup="${SOAK_WARMUP:-20000}"
[ "$warmup" -lt "$frames" ] || warmup=$(( frames / 2 ))
every=$(( frames / 200 ))
[ "$every" -ge 100 ] || every=100
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
for seed in $seeds; do
  export TUMBLEKIN_DATA_DIR="$work/data-$seed"
  start=$(date +%s)
  /usr/bin/time -f "%M" -o "$work/mem-$seed" "$game" --assets "$assets" --headless --random-player --seed "$seed" \
      --frames "$frames" --memory-every "$every" --dump-state "$work/state-$seed.json" 2>"$work/log-$seed.txt" \
    || { echo "seed $seed: the game failed"; tail -40 "$work/log-$seed.txt"; exit 1; }
  took=$(( $(date +%s) - start ))
  grep -q '"frame": '"$frames" "$work/state-$seed.json" || { echo "seed $seed: the run stopped early"; exit 1; }
  if [ -f "$TUMBLEKIN_DATA_DIR/settings.txt" ]; then
    tail -1 "$TUMBLEKIN_DATA_DIR/settings.txt" | grep -q '^# end$' || { echo "seed $seed: settings file damaged"; exit 1; }
  fi
  [ ! -e "$TUMBLEKIN_DATA_DIR/settings.txt.bad" ] || { echo "seed $seed: settings were found damaged"; exit 1; }
  scene=$(sed -n 's/.*"scene": "\([A-Za-z]*\)".*/\1/p' "$work/state-$seed.json")
  # "memory": [[frame, resident kB, heap kB], ...] -> one sample a line
  sed -n 's/.*"memory": \[\(.*\)\].*/\1/p' "$work/state-$seed.json" | tr -d '[] ' | tr ',' '\n' | paste -d' ' - - - \
    >"$work/samples-$seed"
  # For resident memory (column 2) and the heap (column 3): the peak, the value at warm-up, at the end.
  figures() { awk -v w="$warmup" -v c="$1" '
      { if ($c > peak) peak = $c; if ($1 <= w) atw = $c; last = $c }
      END { printf "peak %d kB, %d kB at frame %d, %d kB at the end: %+d kB after warm-up", peak, atw, w, last, last - atw }' \
      "$work/samples-$seed"; }
  echo "seed $seed: $frames frames in ${took}s, ended in $scene (process peak $(cat "$work/mem-$seed") kB)"
  echo "  resident: $(figures 2)"
  echo "  heap:     $(figures 3)"
  if [ -n "${SOAK_SAMPLES_DIR:-}" ]; then cp "$work/samples-$seed" "$SOAK_SAMPLES_DIR/memory-seed-$seed.txt"; fi
done
echo "soak ok"
