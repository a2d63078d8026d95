#!/bin/bash
# Runs one of the checks of the walk-through page that need Node (the link
# rules under Node's test runner, or the pages and the page's deflated viewer
# in headless Chromium), or
# reports it skipped (exit 77) when Node or the npm tools (`npm ci` in the
# source folder) are missing.
#
#   check_html_tools.sh SOURCE_DIR links|pages|walk|bundle ARGUMENT...

set -u
SKIP=77
source=$1
check=$2
shift 2
if ! command -v node > /dev/null 2>&1; then
  echo "page $check check skipped: node is not installed (Debian packages nodejs npm)"
  exit $SKIP
fi
case $check in
  links) exec node --test "$source/tests/html/links.test.mjs" ;;
  pages|walk|bundle)
    if [ ! -d "$source/node_modules/puppeteer-core" ]; then
      echo "page $check check skipped: puppeteer-core is missing (run npm ci in $source)"
      exit $SKIP
    fi
    [ "$check" = walk ] && exec node "$source/tests/html/walk_check.mjs" "$@"
    [ "$check" = bundle ] && exec node "$source/tests/html/bundle_check.mjs" "$@"
    exec node "$source/tests/html/page_check.mjs" "$@" ;;
esac
echo "unknown check: $check" >&2
exit 2
