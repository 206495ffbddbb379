#!/usr/bin/env bash
# Builds the fuzzers of fuzz/ for Linux (clang, AddressSanitizer,
# UndefinedBehaviorSanitizer, libFuzzer) and runs each for SECONDS, default 60,
# starting from its seeds in fuzz/corpus/<name>/. Fails on a finding; the input
# that shows it is kept in BUILD_DIR/findings/.
#   tools/fuzz.sh [SECONDS] [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
build=${2:-$root/build-fuzz}
command -v clang++-14 >/dev/null || bash "$root/tools/setup.sh"
cmake -S "$root/fuzz" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++-14 >/dev/null
cmake --build "$build" >"$build/build.log" 2>&1 || { cat "$build/build.log"; exit 1; }

status=0
mkdir -p "$build/findings"
for exe in "$build"/fuzz_*; do
  name=${exe##*/fuzz_}
  work="$build/corpus/$name"  # what a run finds goes here, the seeds stay as they are
  mkdir -p "$work"
  log="$build/$name.log"
  if "$exe" -max_total_time="$seconds" -max_len=4096 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$build/findings/$name-" "$work" "$root/fuzz/corpus/$name" >"$log" 2>&1; then
    result="no finding"
  else
    result="FINDING (see $log)"
    status=1
    grep -E -A12 'property broken|ERROR: |runtime error' "$log" | head -n 40 || tail -n 40 "$log"
  fi
  runs=$(grep -m1 'number_of_executed_units' "$log" | awk '{print $2}')
  printf 'fuzz_%-14s %12s executions in %ss: %s\n' "$name" "${runs:-0}" "$seconds" "$result"
done
exit $status
