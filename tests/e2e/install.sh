#!/usr/bin/env bash
# Installs the game into a temporary prefix and runs it from elsewhere: it must find its
# resource root by itself and reach the main menu.
set -euo pipefail
build="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cmake --install "$build" --prefix "$work/prefix" > "$work/install.log"
for f in bin/tumblekin share/applications/tumblekin.desktop share/metainfo/io.github.tumblekin.Tumblekin.metainfo.xml \
         share/tumblekin/assets/intro1136.ccbi; do
  [ -e "$work/prefix/$f" ] || { echo "not installed: $f"; exit 1; }
done
cd /
TUMBLEKIN_DATA_DIR="$work/data" "$work/prefix/bin/tumblekin" --headless --frames 400 --dump-state "$work/state.json" 2>"$work/run.log" \
  || { cat "$work/run.log"; exit 1; }
grep -q '"scene": "Intro"' "$work/state.json" || { echo "the installed game did not reach the main menu"; cat "$work/state.json"; exit 1; }
echo "install ok"
