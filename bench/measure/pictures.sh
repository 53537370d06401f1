#!/bin/sh
# The pictures of bench/results: one bare run of the GCC build's benchmark (every routine of
# the list, InstrFL and, when configured, stringzilla; 15 repetitions of every row), drawn by
# bench/plot into bench/results/{size,pattern,program,real}.png, table.md and run.json.
# Usage: bench/measure/pictures.sh [build dir] [scratch dir]  (default build/default, /tmp).
# About four minutes.
set -eu
build=${1:-build/default}
scratch=${2:-/tmp}
"$build/instrbench_bench" --benchmark_out="$scratch/run.json" --benchmark_out_format=json > "$scratch/run.txt"
bench/plot "$scratch/run.json" bench/results
