#!/bin/sh
# Runs every benchmark program of build-bench, then prints the budget table and writes it to
# build-bench/bench-results.tsv. Usage: bench/run-bench.sh [build dir]
set -eu
build=${1:-build-bench}
here=$(dirname "$0")
for program in recompute_bench startup_bench window_bench register_bench declaration_bench maintenance_bench; do
    echo "== $program"
    "$build/bench/$program" --benchmark_out="$build/$program.json" --benchmark_out_format=json
done
python3 "$here/bench_table.py" "$build"
