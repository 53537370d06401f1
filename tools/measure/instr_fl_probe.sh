#!/bin/sh
# tools/instr_fl_probe.cpp run several times in a row: InstrFL against InstrQV, strstr and (where
# built) stringzilla, one process a run (builds the instr_fl_probe target first).
# Usage: tools/measure/instr_fl_probe.sh [build dir] [runs] [rounds] [patterns per length]
#   (default build/default, 3 runs of 11 rounds and 8 patterns per length; RUNNER=wine for the
#   Windows build, which is then given the source folder as Z:<checkout>).
# Prints the runs, each after a line "== run K of N", and writes them to
# docs/results/instr_fl_probe/<date>_<machine>[_<build>].txt (names and MACHINE, LABEL, OUT:
# tools/measure/results.sh).
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$root/tools/measure/results.sh"
build=${1:-build/default}
runs=${2:-3}
rounds=${3:-11}
patterns=${4:-8}
runner=${RUNNER:-}
export WINEDEBUG=-all
cmake --build "$build" --target instr_fl_probe > /dev/null
probe=$build/instr_fl_probe
[ -x "$probe" ] || probe=$build/instr_fl_probe.exe
source_arg=
case "$runner" in *wine*) source_arg="Z:$root" ;; esac
out=$(summary_path instr_fl_probe "$(build_suffix "$build")" txt)

measure() {
    header "${runner:+RUNNER=$runner }tools/measure/instr_fl_probe.sh $build $runs $rounds $patterns"
    k=1
    while [ $k -le "$runs" ]; do
        echo "== run $k of $runs"
        # shellcheck disable=SC2086 # no source argument unless under wine
        $runner "$probe" "$rounds" "$patterns" $source_arg | tr -d '\r'
        k=$((k + 1))
    done
}
write_summary "$out" measure
