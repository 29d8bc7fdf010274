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
for size in 16 24 32 48 64 128 256 512; do
  icon="$work/prefix/share/icons/hicolor/${size}x${size}/apps/tumblekin.png"
  [ -e "$icon" ] || { echo "no ${size}-pixel icon installed"; exit 1; }
  # The PNG header's width, bytes 17 to 20.
  [ "$(od -An -tu1 -j16 -N4 "$icon" | awk '{print $1*16777216+$2*65536+$3*256+$4}')" = "$size" ] ||
    { echo "the ${size}-pixel icon is not ${size} pixels wide"; exit 1; }
done
cd /
TUMBLEKIN_DATA_DIR="$work/data" "$work/prefix/bin/tumblekin" --headless --frames 400 --dump-state "$work/state.json" 2>"$work/run.log" \
  || { cat "$work/run.log"; exit 1; }
grep -q '"scene": "Intro"' "$work/state.json" || { echo "the installed game did not reach the main menu"; cat "$work/state.json"; exit 1; }
echo "install ok"
