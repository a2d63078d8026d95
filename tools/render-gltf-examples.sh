#!/bin/bash
# Converts every example drawing (on a copy) with --gltf and takes the picture
# of its .glb as three.js shows it in headless Chromium, into
# examples/<name>/picture-gltf.png, beside the VRML picture.
#
#   tools/render-gltf-examples.sh [ZAF_VRML]      (default: build/zaf_vrml)
#
# Needs the Debian packages chromium and nodejs, and the npm test tools
# (npm ci in the source folder).

set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
converter=${1:-$root/build/zaf_vrml}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$root/tools/convert-examples.sh" "$converter" "$root/examples" "$work/glb" --gltf
node "$root/tests/gltf/browser.mjs" --pictures "$work/pictures" "$work"/glb/*/zaf_vrml.glb
for picture in "$work"/pictures/*.png; do
  name=$(basename "$picture" .png)
  cp "$picture" "$root/examples/$name/picture-gltf.png"
  echo "rendered examples/$name/picture-gltf.png"
done
