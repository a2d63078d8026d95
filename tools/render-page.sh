#!/bin/bash
# Converts the house example (on a copy) with --html and takes a picture of
# its walk-through page as headless Chromium shows it from file://, panels and
# all, into examples/house/picture-page.png.
#
#   tools/render-page.sh [ZAF_VRML]      (default: build/zaf_vrml)
#
# Needs the Debian packages chromium and nodejs, the npm tools (npm ci in the
# source folder) and a converter built with them.

set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
converter=${1:-$root/build/zaf_vrml}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/examples"
cp -R "$root/examples/house" "$work/examples/"
"$root/tools/convert-examples.sh" "$converter" "$work/examples" "$work/pages" --html
node "$root/tests/html/page_check.mjs" --pictures "$work/pictures" --size 960x600 "$work/pages/house/zaf_vrml.html"
cp "$work/pictures/house.png" "$root/examples/house/picture-page.png"
echo "rendered examples/house/picture-page.png"
