#!/bin/bash
# Converts every example drawing (on a copy, see convert-examples.sh) and
# renders the scene of its host run as a picture.
#
#   tools/render-examples.sh OUT_DIR [ZAF_VRML]    writes OUT_DIR/<name>.png
#   tools/render-examples.sh --refresh [ZAF_VRML]  overwrites the committed
#                                                  examples/<name>/picture.png
#
# ZAF_VRML defaults to build/zaf_vrml. Each picture path is printed as it is
# written. The pictures are taken as tools/render.sh takes them: from the
# scene's own camera, or from one it adds where the scene has none.
# Needs the Debian packages view3dscene and xvfb.

set -eu

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  echo "usage: tools/render-examples.sh OUT_DIR|--refresh [ZAF_VRML]" >&2
  exit 2
fi
root=$(cd "$(dirname "$0")/.." && pwd)
into=$1
converter=${2:-$root/build/zaf_vrml}
if [ "$into" != --refresh ]; then
  mkdir -p "$into"
  into=$(cd "$into" && pwd)
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$root/tools/convert-examples.sh" "$converter" "$root/examples" "$work"
for dir in "$work"/*/; do
  name=$(basename "$dir")
  # The host run's scene: the last /F name of the arguments, else zaf_vrml.wrl.
  scene=zaf_vrml.wrl
  if [ -f "$dir/args" ]; then
    while IFS= read -r arg; do
      case $arg in /[Ff]*) scene=${arg:2} ;; esac
    done < <(tr -d '\r' < "$dir/args")
  fi
  if [ "$into" = --refresh ]; then
    picture=$root/examples/$name/picture.png
  else
    picture=$into/$name.png
  fi
  "$root/tools/render.sh" "$dir/$scene" "$picture"
done
