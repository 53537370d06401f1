#!/bin/sh
# Whether instrbench_compare's printed size holds what the independent harness measures: RUNS
# times, one comparison on Mainstr/sum and then one harness run (12 processes of 150 pairs), one
# after the other on the processors $CPUS (0-5), and a line for each pair of runs: the
# comparison's verdict, its placements' range, the dropped rounds' median, and the harness's
# figure, with whether the harness's figure lies within the placements' range and within the
# range from the least placement to the dropped rounds' median (or the most placement, if
# higher), and within the range of the placements' 95 % intervals (the lowest bound to the highest,
# the size line's bracket). The harness's figure moves with the host's state over minutes; the two
# runs of a pair are 30 s apart.
# Usage: tools/measure/size_cover.sh BUILD RUNS A B   BUILD holds instrbench_compare and
#   paired_harness (tools/measure/planted_builds.sh's OUT/<kind>/default); each run's output is
#   kept in $RAW (default: a fresh folder under /tmp). $RUNNER, when set, goes in front of both
#   (RUNNER=wine for the Windows build, whose programs end in .exe).
#        tools/measure/size_cover.sh --tally RAW   the same lines from the output kept in RAW,
#   without running anything.
set -eu
if [ "${1:-}" != --tally ] && [ $# -lt 4 ]; then
    sed -n '2,15p' "$0" >&2
    exit 1
fi
# One line from a comparison's JSON and the harness's output that followed it.
line() {
    python3 - "$1" "$2" "$3" <<'EOF'
import json, re, sys
figures = json.load(open(sys.argv[1]))["figures"]
f = next(x for x in figures if x["b"] != x["a"])
harness = float(re.search(r"all placements: B / A ([0-9.]+)", open(sys.argv[2]).read()).group(1))
low, high, dropped = f["placement_low"], f["placement_high"], f["contended_ratio"]
placed = [p for p in f["placements"] if p["rounds"] >= 6]
widest = (min(p["low"] for p in placed), max(p["high"] for p in placed)) if placed else (None, None)
def inside(lo, hi):
    return "yes" if lo is not None and hi is not None and min(lo, hi) <= harness <= max(lo, hi) else "no"
if f["verdict"] == "faster":
    lo, hi = high, (min(low, dropped) if dropped is not None else low)
else:
    lo, hi = low, (max(high, dropped) if dropped is not None else high)
print("%4s  %-9s  %s-%s  %s  %.4f   %-13s  %-28s  %s" % (
    sys.argv[3], f["verdict"], low, high, dropped, harness, inside(low, high), inside(lo, hi),
    inside(*widest)))
EOF
}
header="# run  verdict    placements       dropped  harness  in placements  in least..max(most, dropped)  in the intervals"
if [ "$1" = --tally ]; then
    echo "$header"
    k=1
    while [ -e "$2/compare$k.json" ] && [ -e "$2/harness$k.txt" ]; do
        line "$2/compare$k.json" "$2/harness$k.txt" "$k"
        k=$((k + 1))
    done
    exit 0
fi
build=$1
runs=$2
a=$3
b=$4
cpus=${CPUS:-0-5}
runner=${RUNNER:-}
exe=
[ -e "$build/instrbench_compare.exe" ] && exe=.exe
raw=${RAW:-$(mktemp -d /tmp/size_cover.XXXXXX)}
mkdir -p "$raw"
echo "# $0 $build $runs $a $b (CPUS=$cpus), raw output in $raw"
echo "$header"
k=1
while [ "$k" -le "$runs" ]; do
    # shellcheck disable=SC2086 # $runner is a command and its words, or nothing
    taskset -c "$cpus" $runner "$build/instrbench_compare$exe" "$a" "$b" '--workload=^Mainstr/sum$' \
        --json "$raw/compare$k.json" > "$raw/compare$k.txt" 2> /dev/null || true
    # shellcheck disable=SC2086
    taskset -c "$cpus" $runner "$build/paired_harness$exe" "$a" "$b" 12 150 > "$raw/harness$k.txt"
    line "$raw/compare$k.json" "$raw/harness$k.txt" "$k"
    k=$((k + 1))
done
