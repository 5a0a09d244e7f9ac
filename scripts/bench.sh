#!/usr/bin/env bash
# Runs every benchmark binary of a benchmark build. Benchmarks report; they never fail the run.
set -uo pipefail
build=${1:-build-bench}
for binary in "$build"/bench/bench_*; do
  [[ -x "$binary" ]] || continue
  echo "== $(basename "$binary")"
  "$binary" --benchmark_counters_tabular=true || echo "(benchmark $binary exited with $?)"
done
