#!/bin/bash
# Runs one of the glTF checks that need Node and the npm test tools (the
# validator or the browser check), or reports it skipped (exit 77) when Node
# or the tools (`npm ci` in the source folder) are missing.
#
#   check_gltf_tools.sh SOURCE_DIR validate|browser ARGUMENT...

set -u
SKIP=77
source=$1
check=$2
shift 2
if ! command -v node > /dev/null 2>&1; then
  echo "glTF $check check skipped: node is not installed (Debian packages nodejs npm)"
  exit $SKIP
fi
for module in gltf-validator three puppeteer-core; do
  if [ ! -d "$source/node_modules/$module" ]; then
    echo "glTF $check check skipped: $module is missing (run npm ci in $source)"
    exit $SKIP
  fi
done
exec node "$source/tests/gltf/$check.mjs" "$@"
