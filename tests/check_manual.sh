#!/usr/bin/env bash
# Formats the manual page (UTF-8) with every groff warning on;
# any warning fails.
# Reports itself skipped (77) where groff is not installed.
set -euo pipefail
page=$1
if ! command -v groff >/dev/null; then
  echo "groff not installed: manual page check skipped"
  exit 77
fi
warnings=$(groff -k -man -Tutf8 -ww -z "$page" 2>&1)
if [ -n "$warnings" ]; then
  echo "$warnings"
  exit 1
fi
echo "manual page formats without warnings"
