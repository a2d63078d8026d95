#!/bin/bash
# Runs a program of the Windows build under Wine, in a Wine prefix of its own
# (made on first use, then reused, so that Wine starts once per build folder).
#
#   tools/wine-run.sh PREFIX PROGRAM.exe [ARGUMENT...]
#
# Wine's own messages stay off (WINEDEBUG=-all); the program's standard
# streams, exit status and files are its own.
set -u
if [ $# -lt 2 ]; then
  echo "usage: tools/wine-run.sh PREFIX PROGRAM.exe [ARGUMENT...]" >&2
  exit 2
fi
prefix=$1
shift
export WINEPREFIX=$prefix WINEDEBUG=-all
# Without a display Wine shows no dialogs, and the prefix asks for no Mono or Gecko.
export DISPLAY= WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
wine=wine
[ -x /usr/lib/wine/wine64 ] && wine=/usr/lib/wine/wine64
if [ ! -f "$prefix/system.reg" ]; then
  mkdir -p "$prefix"
  (
    flock 9
    [ -f "$prefix/system.reg" ] || "$wine" wineboot -i >/dev/null 2>&1
  ) 9>"$prefix.lock"
fi
exec "$wine" "$@"
