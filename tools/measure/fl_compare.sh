#!/bin/sh
# InstrFL against InstrQV and strstr with the paired comparison, for the builds without Google
# Benchmark (32-bit Linux, Windows under wine) and as a check on the benchmark's figures:
# instrbench_compare InstrQV InstrFL and strstr InstrFL over the default workloads (Mainstr/sum,
# Mainstr/sum_x and the real-text sets of 4 KiB and 64 KiB, every length of a set together).
# Usage: tools/measure/fl_compare.sh BUILD   (RUNNER=wine for the Windows build;
# WORKLOAD=REGEX for other workloads). Prints the reports and writes them to
# docs/results/measure/fl_compare/<date>_<machine>[_<build>].txt (names and MACHINE, LABEL, OUT:
# tools/measure/results.sh).
set -u
if [ $# -lt 1 ]; then
    sed -n '2,9p' "$0" >&2
    exit 1
fi
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$root/tools/measure/results.sh"
build=$1
compare=$build/instrbench_compare
[ -x "$compare" ] || compare=$build/instrbench_compare.exe
runner=${RUNNER:-}
export WINEDEBUG=-all
out=$(summary_path measure/fl_compare "$(build_suffix "$build")" txt)

measure() {
    header "${WORKLOAD:+WORKLOAD='$WORKLOAD' }${runner:+RUNNER=$runner }tools/measure/fl_compare.sh $build"
    for a in InstrQV strstr; do
        echo "== $a InstrFL"
        if [ -n "${WORKLOAD:-}" ]; then
            $runner "$compare" "$a" InstrFL --workload "$WORKLOAD"
        else
            $runner "$compare" "$a" InstrFL
        fi
        echo "(exit $?)"
    done
}
write_summary "$out" measure
