#!/bin/sh
# The repeat experiments behind instrbench_compare's figures in docs/tuning.md: A/A for the same
# function and for an identical copy at other addresses, planted slowdowns of about 3 % and
# 10 % in InstrQV, the spread of cross-routine figures over separate invocations, and the time of
# a default comparison; the cross-routine figures also with --stay, each child's rounds kept on
# one processor. Usage: tools/compare_targets.sh [build dir] [runs]  (default:
# build/default, 20). Takes about ten minutes; the host should be otherwise idle.
# Prints the summary and writes it to docs/results/compare/<date>_<machine>[_<build>].txt
# (names and MACHINE, OUT: tools/measure/results.sh); each run's own line goes to
# <build dir>/results/compare/, which git ignores.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/tools/measure/results.sh"
build=${1:-build/default}
runs=${2:-20}
compare="$build/instrbench_compare"
workload='^Mainstr/sum$'
raw=$(raw_dir "$build" compare)
out=$(summary_path compare "$(build_suffix "$build")" txt)

# The B/A line of one run on Mainstr/sum: "ratio verdict".
figure() {
    "$compare" "$@" --workload "$workload" | awk '$1 == "Mainstr/sum" && $2 == "B/A" { print $3, $NF }' || true
}

measure() {
    header "tools/compare_targets.sh $build $runs"
    echo "== sizing: InstrQV_planted3 and InstrQV_planted10 against InstrQV, 60 rounds"
    for b in InstrQV_planted3 InstrQV_planted10; do
        echo "$b: $(figure InstrQV $b --rounds=60)"
    done

    for b in InstrQV InstrQV_copy InstrQV_planted3 InstrQV_planted10; do
        echo "== $runs runs of InstrQV $b on Mainstr/sum"
        i=0
        : > "$raw/$b.txt"
        while [ $i -lt "$runs" ]; do
            figure InstrQV $b >> "$raw/$b.txt"
            i=$((i + 1))
        done
        awk '{ n[$2]++; r[NR] = $1; sum += $1 } END {
            for (v in n) printf "  %s: %d\n", v, n[v];
            min = r[1]; max = r[1];
            for (k in r) { if (r[k] < min) min = r[k]; if (r[k] > max) max = r[k] }
            printf "  ratio: mean %.4f, min %.4f, max %.4f\n", sum / NR, min, max }' "$raw/$b.txt"
    done

    for b in strstr string_view_find; do
        for stay in "" --stay; do
            echo "== 5 invocations of InstrQV $b on Mainstr/sum${stay:+ with $stay}"
            for i in 1 2 3 4 5; do figure InstrQV $b $stay; done |
                awk '{ print "  " $0; r[NR] = $1 } END {
                    min = r[1]; max = r[1];
                    for (k in r) { if (r[k] < min) min = r[k]; if (r[k] > max) max = r[k] }
                    printf "  max/min %.4f\n", max / min }'
        done
    done

    echo "== a default comparison: InstrQV strstr (Mainstr and the 4 KiB and 64 KiB sets)"
    start=$(date +%s)
    "$compare" InstrQV strstr > /dev/null || echo "  (exit $?)"
    echo "  $(( $(date +%s) - start )) s"
    date -u +%H:%M
}
write_summary "$out" measure
