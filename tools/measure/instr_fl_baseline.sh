#!/bin/sh
# InstrFL against an earlier InstrFL in one process, interleaved: the benchmark's real texts,
# filter-defeating rows, short texts, Mainstr/sum, prose_frequent4 and no_candidate on InstrFL,
# InstrFL@REVISION, InstrQV, strstr, StringZilla (when configured) and the floor, then
# tools/measure/instr_fl_baseline.py's families. The build must be configured with
# -DINSTRBENCH_BASELINE=REVISION (cmake/baseline.cmake).
# Usage: tools/measure/instr_fl_baseline.sh BUILD REVISION   CORES (default 10) pins the run;
# REPETITIONS (default 3). Writes docs/results/bench/<date>_<machine>_instr-fl-baseline.txt
# (MACHINE, OUT: tools/measure/results.sh); the JSON stays in BUILD/results/instr_fl_baseline.
set -eu
if [ $# -lt 2 ]; then
    sed -n '2,9p' "$0" >&2
    exit 1
fi
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$root/tools/measure/results.sh"
build=$1
revision=$2
cores=${CORES:-10}
repetitions=${REPETITIONS:-3}
raw=$(raw_dir "$build" instr_fl_baseline)
mkdir -p "$raw"
filter="^(InstrFL|InstrFL@$revision|InstrQV|strstr|stringzilla|floor)/((real_[a-z0-9_]+_geomean|filter_[a-z]+_(end|absent)|no_candidate|prose_rare16_(end|absent)|prose_frequent4)/[0-9]+|Mainstr/sum)\$"
taskset -c "$cores" "$build/instrbench_bench" --benchmark_filter="$filter" \
    --benchmark_repetitions="$repetitions" --benchmark_min_time=0.02 \
    --benchmark_out="$raw/run.json" --benchmark_out_format=json > /dev/null 2> "$raw/stderr.txt"
out=$(summary_path bench "$(build_suffix "$build")_instr-fl-baseline" txt)
summary() {
    header "CORES=$cores REPETITIONS=$repetitions tools/measure/instr_fl_baseline.sh $build $revision"
    model=$(awk -F': *' '/^model name/ { print $2; exit }' /proc/cpuinfo)
    echo "# processor: $model; taskset -c $cores; strstr as glibc dispatches it; build: $build (GCC $(gcc -dumpversion), Release)"
    echo "# InstrFL's time over the other's, geometric mean over the family's rows of the medians of $repetitions repetitions; below 1: the first faster"
    echo
    python3 "$root/tools/measure/instr_fl_baseline.py" "$raw/run.json" "$revision"
}
write_summary "$out" summary
