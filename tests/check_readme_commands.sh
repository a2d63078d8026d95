#!/usr/bin/env bash
# Runs the README's first two commands, as written, on a fresh clone of this
# repository in a temporary folder, with a home folder of its own: the first
# must leave house.wrl, house.glb and house.html in the user's folder, touch
# nothing under examples/ and say where the page is; the second runs the tests.
#
#   tests/check_readme_commands.sh [REPOSITORY]      (default: this one)
set -euo pipefail
source=$(cd "${1:-$(dirname "$0")/..}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The first two sh blocks of the README, one command each.
readmeBlock() {
  awk -v want="$1" '/^```sh$/ { n++; inside = (n == want); next }
                    /^```/ { inside = 0; next }
                    inside { print }' "$source/README.md"
}
first=$(readmeBlock 1)
second=$(readmeBlock 2)
[ -n "$first" ] && [ -n "$second" ] || { echo "the README has no two sh blocks"; exit 1; }

git clone -q "$source" "$work/clone"
# The npm cache stays the user's, so the clone's `npm ci` need not fetch again.
if command -v npm >/dev/null; then
  npm_config_cache=$(npm config get cache)
  export npm_config_cache
fi
export HOME="$work/home"
mkdir -p "$HOME"

echo "== $first"
(cd "$work/clone" && bash -c "$first") > "$work/first.out"
cat "$work/first.out"
house="$HOME/zaf_vrml-house"
for file in house.wrl house.glb house.html; do
  [ -s "$house/$file" ] || { echo "no $house/$file"; exit 1; }
done
grep -qF "$house/house.html" "$work/first.out" || { echo "the first command did not name the page"; exit 1; }
changed=$(git -C "$work/clone" status --porcelain -- examples)
[ -z "$changed" ] || { echo "the first command changed examples/: $changed"; exit 1; }

echo "== $second"
(cd "$work/clone" && bash -c "$second")
echo "the README's two commands passed on a fresh clone"
