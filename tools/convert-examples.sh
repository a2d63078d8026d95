#!/bin/bash
# Converts every example drawing on a copy and keeps the VRML files it gives.
#
#   tools/convert-examples.sh ZAF_VRML EXAMPLES_DIR OUT_DIR [ARGUMENT...]
#
# Each folder EXAMPLES_DIR/<name> that holds a jwc_temp.txt is copied whole to
# OUT_DIR/<name> (the converter overwrites jwc_temp.txt with "dummy"); the
# converter runs there as the CAD program runs it, with the arguments in the
# folder's `args` file (one per line, as in the end-to-end cases), and its
# console goes to OUT_DIR/<name>/console.log. Every other drawing NAME.txt of
# the folder (such as the target of a link) is converted first, in the file
# mode, with the same arguments, to NAME.wrl beside it; where the folder ships
# that NAME.wrl, the new one must hold the same bytes. Every run also takes
# the further ARGUMENTs given here (such as --gltf). Fails when a run fails.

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
  for drawing in "$dir"/*.txt; do
    stem=$(basename "$drawing" .txt)
    [ "$stem" = jwc_temp ] && continue
    if ! (cd "$target" && "$converter" "${args[@]}" -- "$stem.txt" > "console-$stem.log" 2>&1); then
      echo "FAIL $name/$stem.txt: the converter failed (see $target/console-$stem.log)"
      failed=$((failed + 1))
    elif [ -f "$dir/$stem.wrl" ] && ! cmp -s "$dir/$stem.wrl" "$target/$stem.wrl"; then
      echo "FAIL $name/$stem.wrl is not what $stem.txt converts to; refresh it with:"
      echo "  (cd $dir && $converter ${args[*]:+${args[*]} }$stem.txt)"
      failed=$((failed + 1))
    else
      echo "converted $name/$stem.txt"
      count=$((count + 1))
    fi
  done
  # The host's drawing last, so that its page finds the pages of the others
  # beside it and its links to them lead there.
  touch "$target/.before-host-run"
  if ! (cd "$target" && "$converter" "${args[@]}" > console.log 2>&1) \
      || [ -z "$(find "$target" -maxdepth 1 -name '*.wrl' -newer "$target/.before-host-run")" ]; then
    echo "FAIL $name: the converter failed (see $target/console.log)"
    failed=$((failed + 1))
  else
    echo "converted $name${args[*]:+ (${args[*]})}"
    count=$((count + 1))
  fi
  rm -f "$target/.before-host-run"
done

echo "converted $count drawings, $failed failed"
[ $failed -eq 0 ] && [ $count -gt 0 ]
