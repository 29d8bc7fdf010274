#!/usr/bin/env bash
# A replay made from a plan, played back by the real program on its own, headless and seeded,
# from a fresh settings folder: every level it goes through left with seven brothers found and
# its key stored, and the run ending in the next level or on the finish screen.
#   replay.sh GAME ASSETS REPLAY SEED START LEVELS END
# START is the level it starts in, or "-" for the main menu; LEVELS the levels it leaves, in
# order, comma-separated; END the next level's file or "Finish".
set -euo pipefail
game="$1" assets="$2" replay="$3" seed="$4" start="$5" levels="$6" end="$7"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export TUMBLEKIN_DATA_DIR="$work/data"
export SDL_AUDIODRIVER=dummy
# The day each best score is kept with.
export TUMBLEKIN_TODAY=2026-12-25
args=(--assets "$assets" --headless --seed "$seed" --replay "$replay" --dump-state "$work/state.json")
[ "$start" = - ] || args+=(--level "$start")
# The sound and picture loaders of the GL-less run leak nothing of the game's; see startup.sh.
"$game" "${args[@]}" 2>"$work/log.txt" || { tail -20 "$work/log.txt"; echo "the replay did not play"; exit 1; }
state="$work/state.json"
fail() { echo "$1"; sed -n '1,20p' "$state"; exit 1; }

expected=""
IFS=, read -ra left <<<"$levels"
for lev in "${left[@]}"; do
  expected+="${expected:+, }{\"level\": \"$lev\", \"brothers\": 7, \"frame\": [0-9]*}"
  grep -q "\"$lev\": true" "$state" || fail "$lev: its key is not stored in the settings"
  # Its best score on the local board, with the day it was reached.
  board="tumblekin.level.0${lev//[!0-9]/}"
  grep -q "^int \"$board\" = [1-9]" "$work/data/leaderboard.txt" &&
    grep -q "^string \"$board.date\" = \"$TUMBLEKIN_TODAY\"" "$work/data/leaderboard.txt" ||
    fail "$lev: no best score with its day on the scores board"
done
grep -q "\"finished\": \[$expected\]" "$state" ||
  fail "the levels left and the brothers found in each are not ${levels} with seven each: $(grep '"finished"' "$state")"
if [ "$end" = Finish ]; then
  grep -q '"scene": "Finish"' "$state" || fail "the run did not end on the finish screen"
else
  grep -q '"scene": "GameLayer"' "$state" && grep -q "\"levelFile\": \"$end\"" "$state" ||
    fail "the run did not end in $end"
fi
echo "replay ok: $(basename "$replay") left ${levels}, ended in ${end}"
