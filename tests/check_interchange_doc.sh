#!/usr/bin/env bash
# Converts the small drawing of doc/interchange.md as it stands there, and
# checks what the page says of it: the three layers with their materials,
# the walls at their heights, the link, the name and the post.
#
#   tests/check_interchange_doc.sh ZAF_VRML DOC KEEP_DIR
set -euo pipefail
converter=$(realpath "$1") doc=$2 keep=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Every block after a "<!-- file: NAME -->" line is the file NAME.
awk -v dir="$work" '/^<!-- file: .* -->$/ { name = $3; next }
                    /^```/ { if (inside) { inside = 0; name = "" } else if (name != "") inside = 1; next }
                    inside { print > (dir "/" name) }' "$doc"
[ -f "$work/shed.txt" ] && [ -f "$work/zaf_vrml.cfg" ] || { echo "no drawing in $doc"; exit 1; }

(cd "$work" && "$converter" shed.txt >/dev/null 2>&1) || { echo "the drawing did not convert"; exit 1; }
scene="$work/shed.wrl"
# The box runs over x 0 to 3.5 m (the post's centre) and y -0.8 to 2 m, so
# the drawing moves by (-1.75, -0.6); the walls' tops are 2.4 m + 0.000025.
for expected in '#layer:0 wall' 'diffuseColor 0.900000 0.850000 0.750000' \
    'name "inside.wrl"' '-1.750000 -0.600000 0.000000,' '1.250000 -0.600000 2.400025,' \
    '#layer:1 terrace' 'diffuseColor 0.550000 0.400000 0.250000' 'string "shed"' \
    '#layer:2 post' 'Cylinder {'; do
  grep -aqF -- "$expected" "$scene" || { echo "shed.wrl lacks: $expected"; exit 1; }
done
mkdir -p "$keep"
cp "$scene" "$keep/interchange_doc.wrl"
echo "the drawing of $(basename "$doc") converts as described"
