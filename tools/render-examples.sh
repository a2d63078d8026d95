#!/bin/bash
# Converts every example drawing (on a copy) and renders its picture into
# examples/<name>/picture.png.
#
#   tools/render-examples.sh [ZAF_VRML]      (default: build/zaf_vrml)
#
# Needs the Debian packages view3dscene and xvfb.

set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
converter=${1:-$root/build/zaf_vrml}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$root/tools/convert-examples.sh" "$converter" "$root/examples" "$work"
for dir in "$work"/*/; do
  name=$(basename "$dir")
  for wrl in "$dir"*.wrl; do
    "$root/tools/render.sh" "$wrl" "$root/examples/$name/picture.png"
    break
  done
done
