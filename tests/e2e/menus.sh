#!/usr/bin/env bash
# A walk through every menu by one kind of input alone (menus-keys.replay, menus-pad.replay),
# headless and seeded, from saved coins: played to each of its moments, the run stands in the
# scene it should; at the end the armor is bought, the buttons' side changed, the level left
# from the pause menu, and "Yes" to the exit question has ended the program before the replay.
#   menus.sh GAME ASSETS REPLAY
set -euo pipefail
game="$1" assets="$2" replay="$3"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export SDL_AUDIODRIVER=dummy
run() {  # run FRAMES: a fresh copy of the saved data, the replay up to FRAMES, the state dumped
  rm -rf "$work/data"
  mkdir -p "$work/data"
  printf '# settings\nint "coins" = 4250\n# end\n' >"$work/data/settings.txt"
  TUMBLEKIN_DATA_DIR="$work/data" "$game" --assets "$assets" --headless --seed 1 --replay "$replay" \
    --frames "$1" --dump-state "$work/state.json" 2>"$work/log.txt" || { tail -20 "$work/log.txt"; echo "the game failed"; exit 1; }
}
scene() { sed -n 's/.*"scene": "\([A-Za-z]*\)".*/\1/p' "$work/state.json"; }
fail() { echo "$(basename "$replay"): $1"; sed -n '1,12p' "$work/state.json"; exit 1; }

# The moments: the shop, the armor bought there, the options, the level, its pause menu, the main
# menu again.
for moment in 420:Shop 520:Shop/bought 760:TAOptions 1200:GameLayer 1360:GameLayer/paused 1460:Intro; do
  frames="${moment%%:*}" want="${moment#*:}"
  run "$frames"
  [ "$(scene)" = "${want%%/*}" ] || fail "frame $frames: in $(scene), not ${want%%/*}"
  case "$want" in
    */bought) grep -q '"isArmor": true' "$work/state.json" && grep -q '"coins": 4050' "$work/state.json" ||
      fail "frame $frames: the armor is not bought for 200 of 4250 coins" ;;
    */paused) grep -q '"paused": true' "$work/state.json" || fail "frame $frames: the level is not paused" ;;
  esac
done
run 1700
grep -q '"isLeft": false' "$work/state.json" || fail "the buttons' side was not changed in the options"
frame="$(sed -n 's/.*"frame": \([0-9]*\).*/\1/p' "$work/state.json" | head -1)"
[ "$frame" -lt 1600 ] || fail "\"Yes\" to the exit question did not end the game (still running at frame $frame)"
echo "menus ok: $(basename "$replay")"
