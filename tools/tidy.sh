#!/usr/bin/env bash
# Runs clang-tidy with the checks of .clang-tidy on every file of src/ that
# the build in BUILD (default build) compiles, as its compile_commands.json
# lists them. Any finding fails the run.
#   tools/tidy.sh [BUILD] [FILE...]   only the files named, when some are
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
shift || true
tidy=$(command -v clang-tidy-14 || command -v clang-tidy || true)
[ -n "$tidy" ] || { echo "tidy: clang-tidy is not installed (tools/setup.sh installs it)" >&2; exit 1; }
[ -f "$build/compile_commands.json" ] || { echo "tidy: no $build/compile_commands.json" >&2; exit 1; }
if [ $# -gt 0 ]; then
  files=("$@")
else
  mapfile -t files < <(grep -o '"file": "[^"]*"' "$build/compile_commands.json" | sed 's/"file": "//; s/"$//' |
                       grep "^$PWD/src/" | sort -u)
fi
log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
printf '%s\n' "${files[@]}" | xargs -P "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" -n 4 \
  "$tidy" -p "$build" --quiet >"$log" 2>&1 || status=$?
findings=$(grep -c -E '(warning|error):' "$log" || true)
if [ "$status" -ne 0 ] || [ "$findings" -ne 0 ]; then
  grep -E -A3 '(warning|error):' "$log" >&2 || cat "$log" >&2
  echo "tidy: $findings findings in ${#files[@]} files" >&2
  exit 1
fi
echo "tidy: no finding in ${#files[@]} files"
