#!/bin/sh
# InstrQV against its earlier selves, built into the same program from git (configure with
# -DINSTRBENCH_BASELINE="2724f36;0595c3d;445eb72"): 2724f36 the original routine, 0595c3d the
# rewrite before the last, 445eb72 the last change of its code (since then only the defines
# that take a device out, so InstrQV@445eb72 against InstrQV is an A/A across revisions). Then
# InstrQV against strstr and string_view_find on the program's workload.
# Usage: tools/measure/before_after.sh BUILD   (RUNNER=wine for the Windows build)
# Prints the comparisons' reports and writes them to
# docs/results/measure/before_after/<date>_<machine>[_<build>].txt (names and MACHINE, LABEL,
# OUT: tools/measure/results.sh).
set -u
if [ $# -lt 1 ]; then
    sed -n '2,10p' "$0" >&2
    exit 1
fi
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$root/tools/measure/results.sh"
build=$1
compare=$build/instrbench_compare
[ -x "$compare" ] || compare=$build/instrbench_compare.exe
runner=${RUNNER:-}
export WINEDEBUG=-all
workload='^Mainstr/|^no_candidate/65536$|^prose_rare16_end/1048576$|^prose_(e|space)(8|32)_end/65536$'
out=$(summary_path measure/before_after "$(build_suffix "$build")" txt)

measure() {
    header "${runner:+RUNNER=$runner }tools/measure/before_after.sh $build"
    for rev in 2724f36 0595c3d 445eb72; do
        echo "== InstrQV@$rev InstrQV"
        $runner "$compare" "InstrQV@$rev" InstrQV --workload "$workload"
        echo "(exit $?)"
    done
    for peer in strstr string_view_find; do
        echo "== InstrQV $peer"
        $runner "$compare" InstrQV "$peer" --workload '^Mainstr/sum$'
        echo "(exit $?)"
    done
}
write_summary "$out" measure
