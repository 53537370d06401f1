#!/bin/sh
# How far the program's own figures move from run to run on this machine: runs the built program
# N times (default 10) and prints, for each figure of the report, the least and the most value
# seen and their ratio. Usage: tools/program_spread.sh [program] [runs]  (default
# build/default/instrbench, 10). Prints the summary and writes it to
# docs/results/program_spread/<date>_<machine>[_<build>].txt (names and MACHINE, OUT:
# tools/measure/results.sh); the reports themselves go to <build dir>/results/program_spread/.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/tools/measure/results.sh"
program=${1:-build/default/instrbench}
runs=${2:-10}
build=$(dirname "$program")
raw=$(raw_dir "$build" program_spread)
out=$(summary_path program_spread "$(build_suffix "$build")" txt)

measure() {
    header "tools/program_spread.sh $program $runs"
    i=0
    : > "$raw/reports.txt"
    while [ $i -lt "$runs" ]; do
        "$program" </dev/null | tr -d '\r' >> "$raw/reports.txt"
        i=$((i + 1))
    done
    awk -F'\t' '
        /\t (InstrQV|BMOrsDB|InString) \(/ { name = $2; sub(/^ /, "", name); sub(/ \(.*/, "", name); add(name, $1) }
        /^InstrQV : InString = / { v = $0; sub(/.*= /, "", v); sub(/ %.*/, "", v); add("percentage", v) }
        function add(k, v) { if (!(k in lo) || v + 0 < lo[k]) lo[k] = v + 0; if (!(k in hi) || v + 0 > hi[k]) hi[k] = v + 0; n[k]++ }
        END {
            for (k in lo) printf "%-11s %3d runs: %6d to %6d, max/min %.2f\n", k, n[k], lo[k], hi[k], (lo[k] > 0 ? hi[k] / lo[k] : 0)
        }' "$raw/reports.txt"
}
write_summary "$out" measure
