#!/bin/bash
# Converts the house and the two-storey examples (on a copy) with --html and
# takes pictures of their walk-through pages as headless Chromium shows them
# from file://, panels and all: the house's first view into
# examples/house/picture-page.png; in examples/storeys, a walk at eye height
# in the living room (picture-page-walk.png), the ground floor with the upper
# one lifted off (picture-page-storey.png) and the plan view (picture-page-plan.png).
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
cp -R "$root/examples/house" "$root/examples/storeys" "$work/examples/"
"$root/tools/convert-examples.sh" "$converter" "$work/examples" "$work/pages" --html
node "$root/tests/html/page_check.mjs" --pictures "$work/pictures" --size 960x600 "$work/pages/house/zaf_vrml.html"
cp "$work/pictures/house.png" "$root/examples/house/picture-page.png"
echo "rendered examples/house/picture-page.png"
# The walker stands 1 m inside the west wall and 0.5 m inside the south one,
# facing the foot of the stairs (the page's scene is centred on the drawing).
node "$root/tools/page-pictures.mjs" "$work/pages/storeys/zaf_vrml.html" "$root/examples/storeys/picture-page" -2,2,2.5,-0.5
