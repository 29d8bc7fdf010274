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
  # "memory": [[frame, kB], ...] -> one "frame kB" pair a line
  sed -n 's/.*"memory": \[\(.*\)\].*/\1/p' "$work/state-$seed.json" | tr -d '[] ' | tr ',' '\n' | paste -d' ' - - \
    >"$work/samples-$seed"
  read -r peak atwarm last maxafter < <(awk -v w="$warmup" '
      { if ($2 > peak) peak = $2; if ($1 <= w) atw = $2; if ($1 >= w && $2 > maxa) maxa = $2; last = $2 }
      END { print peak + 0, atw + 0, last + 0, maxa + 0 }' "$work/samples-$seed")
  echo "seed $seed: $frames frames in ${took}s, ended in $scene; resident memory: peak $peak kB" \
       "(process peak $(cat "$work/mem-$seed") kB), $atwarm kB at frame $warmup, $last kB at the end:" \
       "grew $(( last - atwarm )) kB after warm-up (highest after it $maxafter kB)"
  if [ -n "${SOAK_SAMPLES_DIR:-}" ]; then cp "$work/samples-$seed" "$SOAK_SAMPLES_DIR/memory-seed-$seed.txt"; fi
done
echo "soak ok"
