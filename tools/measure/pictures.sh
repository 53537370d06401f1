#!/bin/sh
# The pictures of docs/results: one bare run of the GCC build's benchmark (every routine of
# the list, InstrFL and, when configured, stringzilla; 15 repetitions of every row), drawn by
# tools/plot.py into docs/results/{size,pattern,program,real}.png, table.md and run.json.
# Usage: tools/measure/pictures.sh [build dir] [scratch dir]  (default build/default, /tmp).
# About five minutes. The filter is the bare run's own (no real-text row of one length) with
# the routines of other revisions (<name>@<rev>, present when INSTRBENCH_BASELINE is set) left
# out, so that the pictures show today's routines only.
set -eu
build=${1:-build/default}
scratch=${2:-/tmp}
"$build/instrbench_bench" --benchmark_filter='-_(found|absent)[0-9]+/|@' --benchmark_out="$scratch/run.json" --benchmark_out_format=json > "$scratch/run.txt"
tools/plot.py "$scratch/run.json" docs/results
