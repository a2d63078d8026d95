#!/usr/bin/env bash
# Builds the fuzz target with clang and runs it on the seed corpus.
#   fuzz/run.sh [SECONDS] [JOBS]     (defaults: 60 seconds, 1 job)
# New inputs collect in build-fuzz/corpus (the seeds in fuzz/corpus stay as
# they are); an input that breaks a check, crashes or does not end is saved in
# build-fuzz/findings and the run fails. Replay one with:
#   build-fuzz/fuzz/zaf_fuzz <file>
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
jobs=${2:-1}

cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DZAF_FUZZ=ON -DZAF_TESTS=OFF -DZAF_WERROR=ON >/dev/null
cmake --build build-fuzz -j --target zaf_fuzz
mkdir -p build-fuzz/corpus build-fuzz/findings
root=$(pwd)
# Most inputs run in milliseconds, but a layer crowded with lines meeting at
# a few points can take seconds, and ten times as long with the checking on:
# only a run that has gone on for two minutes counts as one that does not end.
options=(-max_total_time="$seconds" -timeout=120 -max_len=16384 -print_final_stats=1
         -artifact_prefix="$root/build-fuzz/findings/")
if [ "$jobs" -gt 1 ]; then
  options+=(-fork="$jobs" -ignore_crashes=0)
fi
# The fuzzer chooses its working files by path, so it gets absolute ones.
status=0
build-fuzz/fuzz/zaf_fuzz "${options[@]}" "$root/build-fuzz/corpus" "$root/fuzz/corpus" \
  >build-fuzz/last-run.log 2>&1 || status=$?
grep -E "^#[0-9]+[[:space:]]+(INITED|DONE)|^Done|stat::|ERROR|zaf_fuzz:|SUMMARY" build-fuzz/last-run.log || true
# Slow inputs are kept there too (slow-unit-*); they are no failure.
if compgen -G "build-fuzz/findings/[!s]*" >/dev/null; then
  echo "fuzz: findings in build-fuzz/findings" >&2
  exit 1
fi
exit "$status"
