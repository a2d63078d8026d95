#!/usr/bin/env bash
# Builds the fuzz target with clang and runs it on the seed corpus.
#   fuzz/run.sh [SECONDS] [JOBS]   a random run of that length (defaults: 60 seconds, 1 job)
#   fuzz/run.sh --fixed [RUNS]     the gate's run: seed 1, RUNS inputs (default 1000), from
#                                  the seeds in fuzz/corpus alone, so that the same commit
#                                  always gives the same verdict
# A random run collects new inputs in build-fuzz/corpus (the seeds in fuzz/corpus
# stay as they are); an input that breaks a check, crashes or does not end is
# saved in build-fuzz/findings (build-fuzz/findings-fixed for a fixed run) and
# the run fails. Replay one with:
#   build-fuzz/fuzz/zaf_fuzz <file>
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
fixed=false
if [ "${1:-}" = "--fixed" ]; then
  fixed=true
  runs=${2:-1000}
else
  seconds=${1:-60}
  jobs=${2:-1}
fi

cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DZAF_FUZZ=ON -DZAF_TESTS=OFF -DZAF_WERROR=ON >/dev/null
cmake --build build-fuzz -j --target zaf_fuzz
# Most inputs run in milliseconds, but a layer crowded with lines meeting at
# a few points can take seconds, and ten times as long with the checking on:
# only a run that has gone on for two minutes counts as one that does not end.
options=(-timeout=120 -max_len=16384 -print_final_stats=1)
launcher=()
if $fixed; then
  findings=build-fuzz/findings-fixed
  rm -rf "$findings" build-fuzz/corpus-fixed
  mkdir -p "$findings" build-fuzz/corpus-fixed
  corpus=build-fuzz/corpus-fixed
  options+=(-seed=1 -runs="$runs")
  # The mutations follow the values the target compares, so the addresses
  # are kept the same from run to run where the system allows it.
  if setarch "$(uname -m)" -R true 2>/dev/null; then launcher=(setarch "$(uname -m)" -R); fi
else
  findings=build-fuzz/findings
  corpus=build-fuzz/corpus
  mkdir -p "$corpus" "$findings"
  options+=(-max_total_time="$seconds")
  if [ "$jobs" -gt 1 ]; then
    options+=(-fork="$jobs" -ignore_crashes=0)
  fi
fi
options+=(-artifact_prefix="$root/$findings/")
# The fuzzer chooses its working files by path, so it gets absolute ones.
status=0
"${launcher[@]}" build-fuzz/fuzz/zaf_fuzz "${options[@]}" "$root/$corpus" "$root/fuzz/corpus" \
  >build-fuzz/last-run.log 2>&1 || status=$?
grep -E "^#[0-9]+[[:space:]]+(INITED|DONE)|^Done|stat::|ERROR|zaf_fuzz:|SUMMARY" build-fuzz/last-run.log || true
# Slow inputs are kept there too (slow-unit-*); they are no failure.
if compgen -G "$findings/[!s]*" >/dev/null; then
  echo "fuzz: findings in $findings" >&2
  exit 1
fi
exit "$status"
