#!/usr/bin/env bash
# Kills the game at random moments while a random player changes settings, collects coins, buys
# and plays, KILLS times over the same saved data. After every kill the settings file must read
# back whole and no finished level may have become unfinished.
set -euo pipefail
game="$1"
assets="$2"
kills="${3:-100}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export TUMBLEKIN_DATA_DIR="$work/data"
settings="$TUMBLEKIN_DATA_DIR/settings.txt"
done_before=""
for i in $(seq 1 "$kills"); do
  "$game" --assets "$assets" --headless --random-player --seed "$i" --frames 100000000 >/dev/null 2>&1 &
  pid=$!
  sleep "0.$(( (RANDOM % 40) + 5 ))"
  kill -9 "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  [ ! -e "$settings.bad" ] || { echo "kill $i: the settings file was found damaged"; exit 1; }
  if [ -f "$settings" ]; then
    head -1 "$settings" | grep -q '^# settings$' || { echo "kill $i: the settings file lost its start"; exit 1; }
    tail -1 "$settings" | grep -q '^# end$' || { echo "kill $i: the settings file was cut off"; exit 1; }
    done_now=$(grep -E '^bool "Lev[1-6]\.tmx" = true$' "$settings" | sort || true)
    for level in $done_before; do
      printf '%s\n' "$done_now" | grep -q "\"$level\"" || { echo "kill $i: $level became unfinished"; exit 1; }
    done
    done_before=$(printf '%s\n' "$done_now" | sed -n 's/^bool "\(Lev[1-6]\.tmx\)" = true$/\1/p')
  fi
done
echo "kills: $kills, settings whole after every one"
echo "durability ok"
