#!/bin/bash
# The files' guarantees of the Windows build, run under Wine: the output
# replaced whole, a read-only output refused, /F naming the interchange file
# in another case or through ".\", a folder in place of an input, devices,
# a Japanese /F name, and the file mode's "\" and drive letters.
#
#   tests/windows/check_files.sh SOURCE BUILD-WIN ZAF_VRML.EXE
#
# Wine cannot express a pipe that nobody reads or a console's Ctrl+C; as
# root its server writes read-only files, so that row is skipped there.
set -u
source=$1
build=$2
exe=$3
drawing=$source/tests/cases/floor_square/input/jwc_temp.txt
failures=0
count=0
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

fail() {
  echo "FAILED $case: $*"
  failures=$((failures + 1))
}

# Runs the converter in a fresh folder made by the function named first.
run() {
  local setup=$1
  shift
  count=$((count + 1))
  work=$scratch/$count
  rm -rf "$work"
  mkdir -p "$work"
  cp "$drawing" "$work/jwc_temp.txt"
  (cd "$work" && $setup)
  (cd "$work" && "$source/tools/wine-run.sh" "$build/wine" "$exe" "$@" >"$scratch/console" 2>"$scratch/stderr")
  status=$?
}

expectStatus() { [ "$status" = "$1" ] || fail "exit status $status, not $1 ($(cat "$scratch/stderr"))"; }
expectErrors() { [ "$(cat "$scratch/stderr")" = "$1" ] || fail "standard error \"$(cat "$scratch/stderr")\", not \"$1\""; }
expectDrawingKept() { cmp -s "$drawing" "$work/jwc_temp.txt" || fail "jwc_temp.txt changed"; }
expectNoTemporary() {
  ! compgen -G "$work/.zaf_vrml-*" >/dev/null && ! compgen -G "$work/*/.zaf_vrml-*" >/dev/null \
    || fail "a temporary file is left"
}
nothing() { :; }

case=output_replaced_whole
oldOutput() { printf 'old scene' >zaf_vrml.wrl && ln zaf_vrml.wrl kept-old.wrl; }
run oldOutput
expectStatus 0
[ "$(cat "$work/jwc_temp.txt")" = dummy ] || fail "no dummy"
# A rename over the old file leaves the old bytes to its other name.
[ "$(cat "$work/kept-old.wrl")" = "old scene" ] || fail "the old file was written in place"
head -c 10 "$work/zaf_vrml.wrl" | grep -q '#VRML V1.0' || fail "no new scene"
expectNoTemporary

case=read_only_output
readOnly() { printf 'old scene' >zaf_vrml.wrl && chmod 444 zaf_vrml.wrl; }
if [ "$(id -u)" -ne 0 ]; then
  run readOnly
  expectStatus 1
  expectErrors "zaf_vrml: zaf_vrml.wrl: Permission denied"
  [ "$(cat "$work/zaf_vrml.wrl")" = "old scene" ] || fail "the read-only output changed"
  expectDrawingKept
else
  echo "SKIPPED $case: as root, Wine's server writes a read-only file"
fi

for name in 'JWC_TEMP.TXT' '.\jwc_temp.txt' '.\JWC_TEMP.TXT' 'Jwc_Temp.Txt'; do
  case="output_names_the_input_as_$name"
  run nothing "/F$name"
  expectStatus 1
  expectErrors "zaf_vrml: $name: the output names the interchange file"
  expectDrawingKept
done

case=interchange_is_a_folder
folderInput() { rm jwc_temp.txt && mkdir jwc_temp.txt; }
run folderInput
expectStatus 1
expectErrors "zaf_vrml: jwc_temp.txt: Is a directory"

case=configuration_is_a_folder
folderConfiguration() { mkdir zaf_vrml.cfg; }
run folderConfiguration
expectStatus 0
expectErrors "zaf_vrml: zaf_vrml.cfg: Is a directory"

case=output_is_nul
run nothing /FNUL
expectStatus 0
[ ! -e "$work/NUL" ] && [ ! -e "$work/nul" ] || fail "NUL became a file"
[ "$(cat "$work/jwc_temp.txt")" = dummy ] || fail "no dummy"

case=input_is_nul
run nothing NUL
expectStatus 1
# The file mode's console is standard error, in Japanese here, as plain UTF-8 lines.
expectErrors "zaf_vrml: NUL: not a regular file
JWC_TEMP.TXTを読めません"

case=japanese_output_name
# Wine hands the name over in code page 932, as a Japanese Windows does.
run nothing "/F図面.wrl"
expectStatus 0
[ -s "$work/図面.wrl" ] || fail "no file 図面.wrl: $(ls "$work")"
grep -q "$(printf '\x90\x7d\x96\xca.wrl')" "$scratch/console" || fail "the completion message lacks the name"

case=file_mode_with_backslashes
planFolder() { mkdir plans && cp jwc_temp.txt plans/house.txt; }
run planFolder 'plans\house.txt'
expectStatus 0
[ -s "$work/plans/house.wrl" ] || fail "no plans/house.wrl: $(ls -R "$work")"
expectNoTemporary

case=file_mode_with_a_drive_letter
# Wine's drive Z: is the root of the file system.
run planFolder "Z:${scratch//\//\\}\\$((count + 1))\\plans\\house.txt"
expectStatus 0
[ -s "$work/plans/house.wrl" ] || fail "no plans/house.wrl: $(ls -R "$work")"

echo "file checks under Wine: $failures failed"
[ "$failures" -eq 0 ]
