#!/bin/sh
# InstrFL against its targets, by family of rows: the benchmark run RUNS times (default 3) on
# InstrFL, InstrQV, strstr, stringzilla (there when configured with
# -DINSTRBENCH_STRINGZILLA_DIR=...) and the floor rows, and per family the median over the runs
# of InstrFL's time over the other's (tools/measure/instr_fl_targets.py does the arithmetic):
#   (a) the real texts of 64 KiB and more (prose, source, utf8, dna, cyrillic, cjk), over strstr
#       as glibc dispatches it, over stringzilla and over the floor;
#   (b) the filter-defeating rows over strstr, and the worst of them;
#   (c) the texts of 4 KiB and less, (d) Mainstr/sum and (e) no_candidate, over InstrQV.
# Usage: tools/measure/instr_fl_targets.sh [build dir] [raw dir]  (default build/default and
# <build dir>/results/instr_fl_targets). About a minute a run here.
#   CORES=14          runs the benchmark under taskset -c 14
#   PEER_WIDTH=avx2   strstr at AVX2 width: the benchmark's --peer-width=avx2 where it has the
#                     option, else GLIBC_TUNABLES=glibc.cpu.hwcaps=-AVX512F,-AVX512BW,-AVX512VL
#                     (any GLIBC_TUNABLES of the caller's is passed on as it is, and named)
#   REPETITIONS=7, MIN_TIME=0.02   the benchmark's repetitions and seconds per repetition
#   INTERLEAVE=1      the rows' repetitions in a random order (--benchmark_enable_random_interleaving),
#                     so that InstrFL's and a peer's medians come from the same minutes of the
#                     host; 0: each row's repetitions one after the other, as before 2026-12-26
#   TAG=instr-fl-targets           the summary's last name part
# The runs' JSON and stderr stay in the raw folder, outside git; the summary is printed and
# written to docs/results/bench/<date>_<machine>[_<build>]_<TAG>.txt (MACHINE, OUT:
# tools/measure/results.sh).
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$root/tools/measure/results.sh"
build=${1:-build/default}
raw=${2:-$(raw_dir "$build" instr_fl_targets)}
mkdir -p "$raw"
runs=${RUNS:-3}
repetitions=${REPETITIONS:-7}
min_time=${MIN_TIME:-0.02}
tag=${TAG:-instr-fl-targets}
interleave_flag=
[ "${INTERLEAVE:-1}" = 1 ] && interleave_flag=--benchmark_enable_random_interleaving=true
bench=$build/instrbench_bench
filter='^(InstrFL|InstrQV|strstr|stringzilla|floor)/((real_[a-z0-9_]+_geomean|real_[a-z0-9]+|filter_[a-z]+_(end|absent)|no_candidate|prose_rare16_(end|absent)|adversarial|prose_frequent4)/[0-9]+|Mainstr/sum)$'

width_flag=
case ${PEER_WIDTH:-} in
    '') ;;
    avx2)
        if "$bench" --help 2>/dev/null | grep -q -- '--peer-width'; then
            width_flag=--peer-width=avx2
        else
            GLIBC_TUNABLES=glibc.cpu.hwcaps=-AVX512F,-AVX512BW,-AVX512VL
            export GLIBC_TUNABLES
        fi
        ;;
    *)
        echo "$(basename "$0"): PEER_WIDTH=$PEER_WIDTH: only avx2 is known" >&2
        exit 1
        ;;
esac
pin=
if [ -n "${CORES:-}" ]; then
    pin="taskset -c $CORES"
fi

out=$(summary_path bench "$(build_suffix "$build")_$tag" txt)
files=
: > "$raw/runs.err"
i=1
while [ $i -le "$runs" ]; do
    json=$raw/run_$i.json
    # shellcheck disable=SC2086 # $pin, $width_flag and $interleave_flag are words or nothing
    $pin "$bench" --benchmark_filter="$filter" --benchmark_repetitions="$repetitions" \
        --benchmark_min_time="$min_time" $width_flag $interleave_flag --benchmark_out="$json" \
        --benchmark_out_format=json > /dev/null 2>> "$raw/runs.err"
    files="$files $json"
    i=$((i + 1))
done

summary() {
    header "${CORES:+CORES=$CORES }${PEER_WIDTH:+PEER_WIDTH=$PEER_WIDTH }RUNS=$runs REPETITIONS=$repetitions MIN_TIME=$min_time TAG=$tag tools/measure/instr_fl_targets.sh $build"
    model=$(awk -F': *' '/^model name/ { print $2; exit }' /proc/cpuinfo 2>/dev/null || true)
    family=$(awk -F': *' '/^cpu family/ { print $2; exit }' /proc/cpuinfo 2>/dev/null || true)
    number=$(awk -F': *' '/^model[ \t]*:/ { print $2; exit }' /proc/cpuinfo 2>/dev/null || true)
    if [ -n "$width_flag" ]; then
        peers="the benchmark's $width_flag"
    elif [ -n "${GLIBC_TUNABLES:-}" ]; then
        peers="GLIBC_TUNABLES=$GLIBC_TUNABLES"
    else
        peers="as glibc dispatches it on this processor"
    fi
    echo "# processor: $model, family $family model $number; ${CORES:+taskset -c $CORES; }strstr: $peers"
    echo "# each run: $bench --benchmark_filter='$filter' --benchmark_repetitions=$repetitions --benchmark_min_time=$min_time${width_flag:+ $width_flag}${interleave_flag:+ $interleave_flag}"
    echo "# (the runs' JSON stayed in $raw, outside git)"
    echo
    if [ -n "$width_flag" ]; then
        label="strstr, $width_flag"
    elif [ -n "${GLIBC_TUNABLES:-}" ]; then
        label="strstr, tunables above"
    else
        label="strstr as dispatched"
    fi
    # shellcheck disable=SC2086 # one word per run's file
    STRSTR_LABEL=$label python3 "$root/tools/measure/instr_fl_targets.py" $files
}
write_summary "$out" summary
