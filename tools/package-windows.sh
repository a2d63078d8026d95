#!/bin/bash
# Makes the Windows release archive from a Windows build:
#   BUILD-WIN/zaf_vrml-VERSION-windows-x64.zip
# holding zaf_vrml.exe, README.md, LICENSE, the manual as text, and
# INSTALL-WINDOWS.txt with a sample zaf_vrml-html.bat for the CAD program.
#
#   tools/package-windows.sh [BUILD-WIN]        (build-win by default)
#
# Build first: cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
#              cmake --build build-win --target zaf_vrml
set -euo pipefail
source=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$source/build-win}" && pwd)
exe=$build/zaf_vrml.exe
[ -f "$exe" ] || { echo "no $exe: build the Windows converter first" >&2; exit 1; }
version=$(sed -n 's/^ *s\.version = "\([^"]*\)";.*/\1/p' "$source/src/drawing/store.cpp")
[ -n "$version" ] || { echo "no version in src/drawing/store.cpp" >&2; exit 1; }
name=zaf_vrml-$version-windows-x64
stage=$build/package/$name
rm -rf "$build/package"
mkdir -p "$stage"

# Text files for Windows: CR LF line ends.
crlf() { sed 's/\r*$/\r/'; }

cp "$exe" "$stage/zaf_vrml.exe"
x86_64-w64-mingw32-strip "$stage/zaf_vrml.exe" 2>/dev/null || true
crlf <"$source/README.md" >"$stage/README.md"
crlf <"$source/LICENSE" >"$stage/LICENSE.txt"
# The manual page as plain text, without the terminal's bold and underlining.
groff -man -Tutf8 -P-cbou "$source/doc/zaf_vrml.1" | crlf >"$stage/zaf_vrml-manual.txt"

crlf >"$stage/zaf_vrml-html.bat" <<'BAT'
@echo off
rem Converts the drawing the CAD program hands over (jwc_temp.txt in the
rem current folder) to zaf_vrml.wrl and the walk-through page zaf_vrml.html. The slash options are the CAD program's own; add or remove
rem them here (zaf_vrml-manual.txt lists them).
"%~dp0zaf_vrml.exe" %* --html
BAT

crlf >"$stage/INSTALL-WINDOWS.txt" <<TXT
zaf_vrml $version for 64-bit Windows 10 and 11
================================================

zaf_vrml.exe turns the drawing that the 2-D CAD program hands over into a
3-D scene: VRML 1.0 (zaf_vrml.wrl), glTF 2.0 (--gltf) and a walk-through
page for the browser (--html). It is the same converter as the Linux one
and writes the same bytes. It needs nothing to be installed beside it.

Where to put it
---------------
Unpack this archive into a folder of its own, for instance
C:\\Tools\\zaf_vrml. Keep zaf_vrml.exe and zaf_vrml-html.bat together.

In the CAD program
------------------
The CAD program writes the selected elements into its interchange file
jwc_temp.txt and starts an external command in the same folder. In its
setting for external commands (external conversion programs), name

    C:\\Tools\\zaf_vrml\\zaf_vrml.exe

with the slash options you want after it (such as /E), or, for the VRML
file, the glTF file and the walk-through page at once, the sample batch file

    C:\\Tools\\zaf_vrml\\zaf_vrml-html.bat

which passes the options on and adds --html. When the command ends,
jwc_temp.txt holds "dummy", which tells the CAD program that the
conversion is done; the scene is zaf_vrml.wrl beside it (or the /F name),
with --html also the page zaf_vrml.html (open it in any current browser,
without a network), with --gltf also zaf_vrml.glb.

By hand
-------
In a command prompt:

    zaf_vrml.exe --gltf --html -o house.wrl C:\\Plans\\house.txt

converts a saved interchange file (the file mode) and writes nothing
beside the input but the outputs. zaf_vrml.exe --help lists the options;
zaf_vrml-manual.txt is the whole manual, README.md the guide.

What differs from Linux
-----------------------
Nothing in the files. On the screen the console window shows the texts in
Japanese on a Japanese Windows (code page 932) and on any other as well
(they are written as Unicode there). File names are read in the system's
code page, with \\ or / between folders and with drive letters.
TXT

rm -f "$build/$name.zip"
(cd "$build/package" && zip -q -r -X "$build/$name.zip" "$name")
echo "$build/$name.zip"
