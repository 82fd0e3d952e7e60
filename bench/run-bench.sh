#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the benchmark programs of build-bench, then prints the budget table and writes it to
# build-bench/bench-results.tsv. Usage: bench/run-bench.sh [build dir]
# BENCH_PROGRAMS="recompute_bench declaration_bench" runs only those (the other rows then
# read MISSING, or the figures an earlier run left).
set -eu
build=${1:-build-bench}
here=$(dirname "$0")
programs=${BENCH_PROGRAMS:-"recompute_bench startup_bench window_bench register_bench declaration_bench maintenance_bench search_bench summary_bench"}
for program in $programs; do
    echo "== $program"
    "$build/bench/$program" --benchmark_out="$build/$program.json" --benchmark_out_format=json
done
python3 "$here/bench_table.py" "$build"
