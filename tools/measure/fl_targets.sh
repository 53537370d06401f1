#!/bin/sh
# InstrFL's targets, side by side in one benchmark run: InstrFL, InstrQV, strstr and stringzilla
# (configure with -DINSTRBENCH_STRINGZILLA_DIR=... so it is there) on the real texts' rows of
# every length 4 to 64 at 4 KiB, 64 KiB and 1 MiB (a per-length row runs only when the filter
# names it), Mainstr/sum, the clean scan, aaa...ab and the rare-byte prose of 256 B and 4 KiB.
# RUNS runs (default 3); the ratios are computed by tools/measure/fl_targets.py.
# Usage: tools/measure/fl_targets.sh [build dir] [raw dir]  (default build/default and
# <build dir>/results/fl_targets). Takes about 2 minutes a run. Each run's JSON and the
# benchmark's stderr stay in the raw folder (run_<k>.json, runs.err), outside git; the table of
# ratios is printed and written to docs/results/measure/fl_targets/<date>_<machine>[_<build>].md
# (names and MACHINE, OUT: tools/measure/results.sh).
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$root/tools/measure/results.sh"
build=${1:-build/default}
raw=${2:-$(raw_dir "$build" fl_targets)}
mkdir -p "$raw"
runs=${RUNS:-3}
filter='^(InstrFL|InstrQV|strstr|stringzilla)/(real_[a-z0-9]+_(found|absent)(4|8|16|32|64)/(4096|65536|1048576)|Mainstr/sum|no_candidate/(65536|1048576)|adversarial/4096|prose_rare16_(end|absent)/(256|4096))$'
out=$(summary_path measure/fl_targets "$(build_suffix "$build")" md)
files=
: > "$raw/runs.err"
i=1
while [ $i -le "$runs" ]; do
    json=$raw/run_$i.json
    "$build/instrbench_bench" --benchmark_filter="$filter" --benchmark_out="$json" \
        --benchmark_out_format=json > /dev/null 2>> "$raw/runs.err"
    files="$files $json"
    i=$((i + 1))
done

summary() {
    md_header "${RUNS:+RUNS=$RUNS }tools/measure/fl_targets.sh $build"
    echo
    echo "InstrFL's median ticks per call over each peer's on the same row, one column per run of"
    echo "\`$build/instrbench_bench --benchmark_filter='$filter'\`"
    echo "(the runs' JSON stayed in $raw, outside git)."
    echo
    python3 "$root/tools/measure/fl_targets.py" $files
}
write_summary "$out" summary
