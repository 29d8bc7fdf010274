#!/usr/bin/env bash
# Plans given to the real program: one that cannot be done fails naming its line, where the hero
# stands and the room; a plan that is not one is refused before the game starts; an include
# that would leave the plan's folder is refused.
set -uo pipefail
game="$1" assets="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export TUMBLEKIN_DATA_DIR="$work/data" SDL_AUDIODRIVER=dummy
run() { "$game" --assets "$assets" --headless --seed 1 --level "${2:-Lev1.tmx}" --plan "$1" 2>"$work/err.txt"; }
expect() { # status text
  [ "$rc" = "$1" ] || { echo "exit $rc, not $1"; cat "$work/err.txt"; exit 1; }
  grep -qF -- "$2" "$work/err.txt" || { echo "no '$2' in:"; cat "$work/err.txt"; exit 1; }
}

printf '# walks into the wall\nwalk left until col > 30 within 400\n' > "$work/stuck.plan"
run "$work/stuck.plan"; rc=$?
expect 1 "plan stuck.plan:2: walk left until col > 30 within 400: not done within 400 frames"
expect 1 "(column 2, row 3)"
expect 1 "the room left 0, bottom 1080"

# Stood under the fifth level's first weight: killed, the level again from the checkpoint,
# killed again, and no more tries.
printf 'checkpoint 1\ngoto col 26 row 11\nwalk right until col > 26 within 600\nwait frames 600\n' > "$work/crushed.plan"
run "$work/crushed.plan" Lev5.tmx; rc=$?
expect 1 "plan: at crushed.plan:4 the hero was killed"
expect 1 "again from crushed.plan:1, 0 more tries"
expect 1 "plan crushed.plan:4: wait frames 600: the hero was killed"

printf 'goto brother\nfly away\n' > "$work/bad.plan"
run "$work/bad.plan"; rc=$?
expect 2 "bad.plan:2: unknown step 'fly'"

mkdir -p "$work/plans"
printf 'wait frames 1\n' > "$work/outside.plan"
printf 'include ../outside.plan\n' > "$work/plans/escape.plan"
run "$work/plans/escape.plan"; rc=$?
expect 2 "escape.plan:1: include takes the plain file name of a plan beside this one"

"$game" --assets "$assets" --plan "$work/bad.plan" 2>"$work/err.txt"; rc=$?
expect 2 "--plan runs headless"
echo "plan ok"
