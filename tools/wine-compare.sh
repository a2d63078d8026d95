#!/bin/bash
# The Windows build byte for byte against the Linux build: every run the
# Linux end-to-end tests recorded (ctest with ZAF_RECORD_RUNS=FOLDER), run
# again through Wine with the same arguments in a fresh copy of its folder;
# then the examples and the fuzz corpus, through both builds. Every file left, the exit
# status, the console and standard error must equal the Linux build's.
#
#   tools/wine-compare.sh BUILD-WIN BUILD RECORDED-RUNS
#
# BUILD-WIN holds zaf_vrml.exe, BUILD the Linux build
# whose tests recorded the runs. Prints one line per difference and the
# counts; fails on any difference. What a differing run left is kept in
# BUILD-WIN/wine-differences.
set -u
if [ $# -ne 3 ]; then
  echo "usage: tools/wine-compare.sh BUILD-WIN BUILD RECORDED-RUNS" >&2
  exit 2
fi
source=$(cd "$(dirname "$0")/.." && pwd)
win=$(cd "$1" && pwd)
linux=$(cd "$2" && pwd)
recorded=$(cd "$3" && pwd)
exe=$win/zaf_vrml.exe
prefix=$win/wine
run() { "$source/tools/wine-run.sh" "$prefix" "$@"; }
[ -f "$exe" ] || { echo "no $exe" >&2; exit 1; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"; WINEPREFIX=$prefix wineserver -k 2>/dev/null' EXIT
# Wine starts once: the first run makes the prefix, and once its server has
# ended, one that stays for every run takes over ("wineserver -p" refuses
# while another server runs). Debian's server otherwise ends about half a
# second after its last program, and a run that starts as it ends fails
# before the converter is loaded (doc/testing.md).
run "$exe" --version >/dev/null || { echo "Wine does not run $exe" >&2; exit 1; }
WINEPREFIX=$prefix wineserver -w
WINEPREFIX=$prefix wineserver -p || { echo "Wine's server does not stay for the runs" >&2; exit 1; }

# The first try of every run that differs, kept for a look after the
# comparison: the Windows run's console, standard error, status and folder
# beside the recording of the Linux run.
kept=$win/wine-differences
rm -rf "$kept"

runs=0
differ=0
skipped=0
report() {
  echo "DIFFERS $1: $2"
  differ=$((differ + 1))
}

# Text the Linux run printed with its folder's path, as the Windows run prints it from its own.
withFolder() { perl -pe "s/\Q$2\E/$3/g" "$1"; }

# Where the bytes of two files part, for the log: both lengths, the offset,
# and both files from a little before it, each byte outside printable ASCII
# as \xHH (a missing tail, a doubled line, a CR before LF show as such).
bytesApart() {
  perl -e '
    local $/;
    my @bytes = map { my $f; open($f, "<:raw", $_) ? scalar(<$f>) // "" : "" } @ARGV;
    my ($linux, $windows) = @bytes;
    my $at = 0;
    $at++ while $at < length($linux) && $at < length($windows)
      && substr($linux, $at, 1) eq substr($windows, $at, 1);
    my $from = $at > 24 ? $at - 24 : 0;
    my $shown = sub {
      my $part = substr($_[0], $from, 72);
      $part =~ s/([^\x20-\x7e]|\\)/sprintf("\\x%02X", ord $1)/ge;
      return $part;
    };
    printf("Linux %d bytes, Windows %d, apart at byte %d; from byte %d Linux \"%s\", Windows \"%s\"",
      length($linux), length($windows), $at, $from, $shown->($linux), $shown->($windows));
  ' "$1" "$2"
}

# The first 200 bytes of a file, escaped as bytesApart escapes them.
shown() {
  perl -e '
    local $/;
    open(my $f, "<:raw", $ARGV[0]) or exit;
    my $part = substr(scalar(<$f>) // "", 0, 200);
    $part =~ s/([^\x20-\x7e]|\\)/sprintf("\\x%02X", ord $1)/ge;
    print "\"$part\"";
  ' "$1"
}

# Keeps what the last replay of a recorded run left, in $kept/NAME.
keepDifference() {
  local recording=$1 name=$2 into=$kept/$2
  rm -rf "$into"
  mkdir -p "$into/windows"
  cp -a "$recording" "$into/linux"
  cp "$console" "$into/windows/console"
  cp "$scratch/$name.stderr" "$into/windows/stderr"
  echo "$status" >"$into/windows/status"
  cp -a "$work" "$into/windows/folder"
  printf '%s' "$why" >"$into/differences"
}

# Wine itself now and then fails a run; the converter's bytes do not change
# from run to run, so a second run tells the two apart. Runs the comparison
# given (which sets $why) once more after a first that differed; an equal
# second counts as Wine's fault, and the first run's differences are told.
tryAgain() {
  local name=$1 first=${why%$'\n'}
  shift
  "$@"
  if [ -z "$why" ]; then
    echo "AGAIN $name: the first run under Wine differed, the second was equal, so it counts as" \
      "Wine's fault, not a difference; kept in $kept/$name; the first run: ${first//$'\n'/; }"
    flaky=$((flaky + 1))
  fi
}

# Runs one recorded run again; its differences, one per line, in $why.
replay() {
  local recording=$1 name=$2
  why=""
  origin=$(cat "$recording/origin" 2>/dev/null || echo "")
  work=$scratch/$name
  rm -rf "$work"
  mkdir -p "$work"
  cp -a "$recording/before/." "$work/"
  args=()
  [ -s "$recording/args" ] && mapfile -d '' args <"$recording/args"
  if [ -n "$origin" ]; then
    for i in "${!args[@]}"; do args[$i]=${args[$i]//$origin/$work}; done
  fi
  console=$scratch/$name.console
  [ -f "$recording/console-name" ] && console=$work/$(cat "$recording/console-name")
  (cd "$work" && timeout 120 "$source/tools/wine-run.sh" "$prefix" "$exe" "${args[@]}" \
    >"$console" 2>"$scratch/$name.stderr")
  status=$?
  expected=$(cat "$recording/status")
  expectedConsole=$recording/console
  if [ -n "$origin" ] && grep -qF "$origin" "$expectedConsole"; then
    withFolder "$expectedConsole" "$origin" "$work" >"$scratch/$name.expected-console"
    expectedConsole=$scratch/$name.expected-console
  fi
  if [ "$status" != "$expected" ]; then
    why="exit status $status, Linux $expected; standard error: $(shown "$scratch/$name.stderr")"
    cmp -s "$expectedConsole" "$console" || why+="; console: $(bytesApart "$expectedConsole" "$console")"
    return
  fi
  cmp -s "$expectedConsole" "$console" \
    || why+="console bytes: $(bytesApart "$expectedConsole" "$console")"$'\n'
  if [ -f "$recording/stderr" ] && ! cmp -s "$recording/stderr" "$scratch/$name.stderr"; then
    why+="standard error: $(bytesApart "$recording/stderr" "$scratch/$name.stderr")"$'\n'
  fi
  listing=$(diff <(cd "$recording/after" && find . -type f | sort) <(cd "$work" && find . -type f | sort))
  [ -z "$listing" ] || why+="files left: $(echo $listing)"$'\n'
  while IFS= read -r file; do
    [ -f "$work/$file" ] || continue
    cmp -s "$recording/after/$file" "$work/$file" || why+="bytes of $file"$'\n'
  done < <(cd "$recording/after" && find . -type f | sort)
  # Where the Linux run's standard error was not recorded, what the Windows
  # run wrote there may tell why it differs (Wine writes its own errors there).
  if [ -n "$why" ] && [ ! -f "$recording/stderr" ] && [ -s "$scratch/$name.stderr" ]; then
    why="${why%$'\n'}; standard error, not recorded on Linux: $(shown "$scratch/$name.stderr")"$'\n'
  fi
}

flaky=0
for recording in "$recorded"/*/; do
  recording=${recording%/}
  name=$(basename "$recording")
  [ -f "$recording/status" ] || continue
  runs=$((runs + 1))
  replay "$recording" "$name"
  # A run that drops its privileges to meet a read-only file: as root, Wine's
  # server opens files with the privileges it has.
  if [ -n "$why" ] && [ -f "$recording/prepared" ] && [ "$(id -u)" -eq 0 ] && [ "$expected" != 0 ] \
      && [ "$status" = 0 ]; then
    echo "SKIPPED $name: a read-only file, which Wine's server as root writes all the same"
    skipped=$((skipped + 1))
    continue
  fi
  # The first run is kept, then tried once more.
  if [ -n "$why" ]; then
    keepDifference "$recording" "$name"
    tryAgain "$name" replay "$recording" "$name"
  fi
  while IFS= read -r line; do
    [ -n "$line" ] && report "$name" "$line"
  done <<<"$why"
  rm -rf "$work"
done
echo "recorded runs: $runs through Wine, $differ differences, $skipped not expressible under Wine, $flaky equal only at the second run"

# The examples as tools/convert-examples.sh converts them, on both builds.
# A conversion under Wine that fails or differs is run once more, as a
# recorded run is.
printf '#!/bin/bash\nexec "%s" "%s" "%s" "$@"\n' "$source/tools/wine-run.sh" "$prefix" "$exe" >"$scratch/zaf_vrml"
chmod +x "$scratch/zaf_vrml"
examplesOnWine() {
  rm -rf "$scratch/examples-wine$tag"
  "$source/tools/convert-examples.sh" "$scratch/zaf_vrml" "$source/examples" "$scratch/examples-wine$tag" $extra \
    >/dev/null 2>"$scratch/examples-wine$tag.stderr" \
    && diff -r -q "$scratch/examples-linux$tag" "$scratch/examples-wine$tag" >"$scratch/examples$tag.diff"
}
for extra in "" "--gltf" "--gltf --html"; do
  tag=${extra// /}
  "$source/tools/convert-examples.sh" "$linux/zaf_vrml" "$source/examples" "$scratch/examples-linux$tag" $extra >/dev/null \
    || { report "examples $extra" "the Linux build failed"; continue; }
  examplesOnWine && continue
  mkdir -p "$kept"
  cp -a "$scratch/examples-linux$tag" "$scratch/examples-wine$tag" "$scratch/examples-wine$tag.stderr" "$kept/"
  if examplesOnWine; then
    echo "AGAIN examples $extra: the first conversion under Wine failed or differed, the second was equal," \
      "so it counts as Wine's fault, not a difference; kept in $kept/examples-wine$tag"
    flaky=$((flaky + 1))
  else
    cat "$scratch/examples$tag.diff"
    report "examples $extra" "the Windows build failed or its files differ: $(shown "$scratch/examples-wine$tag.stderr")"
  fi
done

# The fuzz corpus, run end to end by both builds: each input laid out as the
# fuzz target lays out its run's folder (the drawings, the configuration, the
# fixed files the arguments name), by the Linux build's replay, which also
# gives the arguments. The runs of a call of several INPUTs write their lines
# to standard error in the order they end, so its lines are compared as a set.
prepare() { (cd "$2" && "$linux/fuzz/zaf_fuzz_replay" --prepare "$1"); }

# Runs the Windows build on a fuzz input in a fresh folder; its differences
# from the Linux run, one per line, in $why.
fuzzOnWine() {
  local input=$1 name=$2
  why=""
  rm -rf "$scratch/$name-wine"
  mkdir -p "$scratch/$name-wine"
  prepare "$input" "$scratch/$name-wine" >/dev/null
  (cd "$scratch/$name-wine" && timeout 120 "$source/tools/wine-run.sh" "$prefix" "$exe" "${args[@]}" \
    >"$scratch/$name.wine-console" 2>"$scratch/$name.wine-stderr")
  wineStatus=$?
  [ "$linuxStatus" = "$wineStatus" ] \
    || why+="exit status $wineStatus, Linux $linuxStatus; standard error: $(shown "$scratch/$name.wine-stderr")"$'\n'
  cmp -s "$scratch/$name.linux-console" "$scratch/$name.wine-console" \
    || why+="console bytes: $(bytesApart "$scratch/$name.linux-console" "$scratch/$name.wine-console")"$'\n'
  cmp -s <(LC_ALL=C sort "$scratch/$name.linux-stderr") <(LC_ALL=C sort "$scratch/$name.wine-stderr") \
    || why+="standard error: $(bytesApart "$scratch/$name.linux-stderr" "$scratch/$name.wine-stderr")"$'\n'
  diff -r -q "$scratch/$name-linux" "$scratch/$name-wine" >/dev/null \
    || why+="files: $(diff -r -q "$scratch/$name-linux" "$scratch/$name-wine" | head -3 | tr '\n' ' ')"$'\n'
}

fuzzRuns=0
for input in "$source"/fuzz/corpus/*; do
  [ -f "$input" ] || continue
  fuzzRuns=$((fuzzRuns + 1))
  name=fuzz-$(basename "$input")
  mkdir -p "$scratch/$name-linux"
  prepare "$input" "$scratch/$name-linux" >"$scratch/$name.args"
  args=()
  [ -s "$scratch/$name.args" ] && mapfile -d '' args <"$scratch/$name.args"
  # A name with a control byte or one of <>:"|?* is no Windows file name: the
  # Windows build refuses it (fatal error 1), so it has no Linux bytes to meet.
  # A byte past ASCII in a name reaches the program through Wine's code page,
  # not as the bytes given.
  if printf '%s\n' "${args[@]}" | LC_ALL=C grep -qaP '^(/[Ff]|[^/]).*[\x00-\x1f\x7f<>:"|?*\x80-\xff]'; then
    echo "SKIPPED $name: a name that Windows does not allow or Wine does not pass as given"
    skipped=$((skipped + 1))
    rm -rf "$scratch/$name-linux"
    continue
  fi
  (cd "$scratch/$name-linux" && timeout 120 "$linux/zaf_vrml" "${args[@]}" >"$scratch/$name.linux-console" 2>"$scratch/$name.linux-stderr")
  linuxStatus=$?
  fuzzOnWine "$input" "$name"
  if [ -n "$why" ]; then
    mkdir -p "$kept/$name"
    cp -a "$input" "$scratch/$name".* "$scratch/$name-linux" "$scratch/$name-wine" "$kept/$name/"
    echo "$linuxStatus" >"$kept/$name/linux-status"
    echo "$wineStatus" >"$kept/$name/wine-status"
    tryAgain "$name" fuzzOnWine "$input" "$name"
  fi
  while IFS= read -r line; do
    [ -n "$line" ] && report "$name" "$line"
  done <<<"$why"
  rm -rf "$scratch/$name-linux" "$scratch/$name-wine"
done
echo "fuzz corpus: $fuzzRuns inputs through both builds; not expressible under Wine in all: $skipped"

echo "differences: $differ; equal only at the second run under Wine: $flaky"
[ "$differ" -eq 0 ]
