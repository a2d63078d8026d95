#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks that the converter and
# its manual page land where they belong and that the installed converter runs.
# Arguments: cmake, the build folder, the manual page in the source tree,
# the bin and man folders relative to the prefix.
set -euo pipefail
cmake=$1 build=$2 page=$3 bindir=$4 mandir=$5
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

"$cmake" --install "$build" --prefix "$prefix" >/dev/null
test -x "$prefix/$bindir/zaf_vrml" || { echo "no $bindir/zaf_vrml"; exit 1; }
cmp "$page" "$prefix/$mandir/man1/zaf_vrml.1" || { echo "no $mandir/man1/zaf_vrml.1"; exit 1; }
version=$(cd "$prefix" && "$prefix/$bindir/zaf_vrml" --version)
[ "$version" = "zaf_vrml 1.34" ] || { echo "installed converter says: $version"; exit 1; }
echo "installed: $bindir/zaf_vrml, $mandir/man1/zaf_vrml.1"
