#!/bin/bash
# Converts every example drawing on a copy and keeps the VRML file it gives.
#
#   tools/convert-examples.sh ZAF_VRML EXAMPLES_DIR OUT_DIR [ARGUMENT...]
#
# Each folder EXAMPLES_DIR/<name> that holds a jwc_temp.txt is copied whole to
# OUT_DIR/<name> (the converter overwrites jwc_temp.txt with "dummy"); the
# converter runs there with the arguments in the folder's `args` file (one per
# line, as in the end-to-end cases) and the further ARGUMENTs given here (such
# as --gltf), and its console goes to OUT_DIR/<name>/console.txt. Fails when a
# run fails.

set -u

if [ $# -lt 3 ]; then
  echo "usage: tools/convert-examples.sh ZAF_VRML EXAMPLES_DIR OUT_DIR [ARGUMENT...]" >&2
  exit 2
fi
converter=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
examples=$2
out=$3
shift 3
extra=("$@")
[ -x "$converter" ] || { echo "no converter at $converter" >&2; exit 1; }

count=0
failed=0
for dir in "$examples"/*/; do
  [ -f "$dir/jwc_temp.txt" ] || continue
  name=$(basename "$dir")
  target="$out/$name"
  rm -rf "$target"
  mkdir -p "$target"
  cp -R "$dir"/. "$target"/
  rm -f "$target"/*.wrl "$target"/*.glb "$target"/picture*.png
  args=()
  [ -f "$target/args" ] && mapfile -t args < <(tr -d '\r' < "$target/args")
  args+=("${extra[@]}")
  if (cd "$target" && "$converter" "${args[@]}" > console.txt 2>&1) \
      && ls "$target"/*.wrl > /dev/null 2>&1; then
    echo "converted $name${args[*]:+ (${args[*]})}"
    count=$((count + 1))
  else
    echo "FAIL $name: the converter failed (see $target/console.txt)"
    failed=$((failed + 1))
  fi
done

echo "converted $count examples, $failed failed"
[ $failed -eq 0 ] && [ $count -gt 0 ]
