#!/usr/bin/env bash
# Draws every scene of scenes.txt again and keeps the pictures as the references (make
# update-references). Look at what changed before committing: git status tests/shots/references.
#   update-references.sh BUILD_DIR [NAME...]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:-build}" && pwd)"
shift || true
names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  mapfile -t names < <(awk '$1 !~ /^#/ && NF {print $1}' "$here/scenes.txt")
  # A scene taken out of the list takes its picture with it.
  for ref in "$here"/references/*.png; do
    [ -e "$ref" ] || continue
    printf '%s\n' "${names[@]}" | grep -qx "$(basename "$ref" .png)" || { rm "$ref"; echo "removed $ref"; }
  done
fi
jobs="${SHOT_JOBS:-$(( $(nproc) < 8 ? $(nproc) : 8 ))}"
printf '%s\n' "${names[@]}" | xargs -P "$jobs" -I{} bash "$here/shot.sh" "$build/desktop/tumblekin" \
  "$build/assets" "$build/tests/shots/shotdiff" "$build/shots" {} --update
echo "references: $(du -cb "$here"/references/*.png | tail -1 | cut -f1) bytes in $(ls "$here"/references/*.png | wc -l) pictures"
