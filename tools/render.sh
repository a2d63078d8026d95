#!/bin/bash
# Renders a VRML file to a PNG picture with view3dscene under a virtual X server.
#
#   tools/render.sh FILE.wrl OUT.png [WIDTHxHEIGHT]
#
# Needs the Debian packages view3dscene and xvfb. The picture is taken from the
# file's own PerspectiveCamera when it has one. view3dscene does not know
# SpinGroup and would leave a spinning layer out, so the picture is taken of a
# copy in which each SpinGroup is a plain Separator: the layer shows at rest.

set -eu

if [ $# -lt 2 ] || [ $# -gt 3 ]; then
  echo "usage: tools/render.sh FILE.wrl OUT.png [WIDTHxHEIGHT]" >&2
  exit 2
fi
file=$1
out=$2
size=${3:-480x360}

for tool in view3dscene xvfb-run; do
  if ! command -v $tool > /dev/null 2>&1; then
    echo "render.sh: $tool is missing (apt-get install -y view3dscene xvfb)" >&2
    exit 1
  fi
done
[ -f "$file" ] || { echo "render.sh: no such file: $file" >&2; exit 1; }

case $out in /*) ;; *) out="$PWD/$out" ;; esac

# The copy stands next to the file, so that texture file names still resolve.
dir=$(cd "$(dirname "$file")" && pwd)
copy=$(mktemp "$dir/.render-XXXXXX.wrl")
trap 'rm -f "$copy"' EXIT
perl -0777 -pe 's/(?:^|(?<=[\r\n]))SpinGroup \{([^\r\n]*)(\r\n|\r|\n)  rotation [^\r\n]*(\r\n|\r|\n)  local TRUE(\r\n|\r|\n)/Separator {$1$2$3$4/g' \
  "$file" > "$copy"

rm -f "$out"
xvfb-run -a view3dscene "$copy" --hide-extras --hide-menu --geometry "$size" \
  --no-sound --screenshot 0 "$out"
[ -s "$out" ] || { echo "render.sh: view3dscene wrote no picture" >&2; exit 1; }
echo "rendered $out"
