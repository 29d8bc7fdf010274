#!/usr/bin/env bash
# --help names every option the command line takes (as main.cpp compares them) and the installed
# data folder among the places --assets looks in by default.
#   help.sh GAME MAIN_CPP INSTALLED_ASSETS
set -euo pipefail
game="$1" source="$2" installed="$3"
help="$("$game" --help)"
missing=""
for opt in $(grep -o 'a == "--[a-z-]*"' "$source" | sed 's/.*"\(--[a-z-]*\)"/\1/' | sort -u); do
  grep -q -- "^  $opt\b" <<<"$help" || missing+=" $opt"
done
[ -z "$missing" ] || { echo "--help does not name:$missing"; exit 1; }
grep -q -- "$installed" <<<"$help" || { echo "--help does not name the installed data folder $installed"; exit 1; }
echo "help ok"
