#!/bin/sh
# `make bench`: the micro-benchmarks, then the figures on a pseudo-terminal and the instruction
# counts in one table.
set -eu
build=$(cd "$1" && pwd)
"$build/bench/bench_micro" --benchmark_min_time=0.05
set -- $(bench/callgrind.sh "$build/vozodor")
"$build/bench/bench_pty" "$build/vozodor" "$build/bench/bench_baseline" "$1" "$2" "$3"
if [ -x "$build/bench/bench_ctl" ]; then
  "$build/bench/bench_ctl" "$build/vozodorctl" "$build/bench/bench_baseline"
fi
# What linking as the Debian package does (dynamically) costs at start, against the floor linked
# each way.
"$build/bench/bench_pty" --linking "$build/vozodor" "$build/bench/bench_vozodor_dynamic" \
  "$build/bench/bench_baseline" "$build/bench/bench_baseline_dynamic"
