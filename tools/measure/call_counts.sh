#!/bin/sh
# The instructions a call takes, routine by routine and workload by workload, counted under
# valgrind's callgrind (tools/call_counts.cpp): the same figure on every run of the same build,
# however busy the host, where a time moves. A count is not a time (a mispredicted branch, a
# load that waits, cost no instruction): it shows what a change does to the code a call runs, and
# where two builds of one routine differ, beside the timed comparisons.
# Usage: tools/measure/call_counts.sh [build dir] [routine...]  (default build/default, InstrFL
# InstrQV). The build may be any Linux one that valgrind runs (default, clang, linux-i686).
#   WORKLOAD=REGEX   the workloads, as call_counts' --workload (default: the program's workload,
#                    each of its patterns alone, and prose_frequent4; real_<text>_<found|absent><L>/
#                    <4096|65536> names the real texts' lengths)
# Each figure is a call's instructions with the list's adapter and the counting loop (a few
# dozen of them, alike for every routine). The C library's routines run the variant that
# valgrind's processor offers (it has no AVX-512), not the one this machine's would take.
# Prints a table, one row per workload: its calls, each routine's instructions per call, and the
# first's over each other's (below 1: the first runs fewer); writes it to
# docs/results/measure/call_counts/<date>_<machine>[_<build>].txt (MACHINE, OUT:
# tools/measure/results.sh). Needs valgrind (Debian: valgrind).
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$root/tools/measure/results.sh"
build=${1:-build/default}
[ $# -gt 0 ] && shift
[ $# -gt 0 ] || set -- InstrFL InstrQV
routines="$*"
workload=${WORKLOAD:-}
cmdline="tools/measure/call_counts.sh $build $routines"
[ -n "$workload" ] && cmdline="WORKLOAD='$workload' $cmdline"

if ! command -v valgrind >/dev/null 2>&1; then
    echo "$(basename "$0"): valgrind is not installed (Debian: apt-get install valgrind)" >&2
    exit 1
fi
if ! cmake --build "$build" --target call_counts >/dev/null; then
    echo "$(basename "$0"): cannot build call_counts in $build (valgrind's header valgrind/callgrind.h missing at configure time? configure again once valgrind is installed)" >&2
    exit 1
fi
raw=$(raw_dir "$build" call_counts)
rm -f "$raw"/cg.out*
set -- "$build/call_counts"
[ -n "$workload" ] && set -- "$@" --workload "$workload"
# shellcheck disable=SC2086 # the routines are words
if ! valgrind --tool=callgrind --callgrind-out-file="$raw/cg.out" "$@" $routines \
    > "$raw/stdout" 2> "$raw/stderr"; then
    cat "$raw/stdout" "$raw/stderr" >&2
    echo "$(basename "$0"): call_counts failed (its output above; the whole of it in $raw)" >&2
    exit 1
fi
out=$(summary_path measure/call_counts "$(build_suffix "$build")" txt)

measure() {
    header "$cmdline"
    echo "# build: $build ($(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$build/CMakeCache.txt" | xargs -I{} sh -c '{} --version | head -n 1')$(grep -q -- '-m32' "$build/CMakeCache.txt" && echo ', -m32'))"
    echo "# $(valgrind --version): each workload's calls counted once, after they were checked; the C"
    echo "# library's routines as dispatched on valgrind's processor, which has no AVX-512"
    echo
    # Each dump: "desc: Trigger: Client Request: <routine> <workload> <calls>" and "totals: <n>".
    # In the order they were made: cg.out.1, cg.out.2, ...
    k=1
    while [ -e "$raw/cg.out.$k" ]; do
        awk '/^desc: Trigger: Client Request: / { split($0, a, "Client Request: "); name = a[2] }
             /^totals: / { print name, $2 }' "$raw/cg.out.$k"
        k=$((k + 1))
    done | awk -v routines="$routines" '
        BEGIN { n = split(routines, order, " ") }
        {
            calls = $3
            if (!($2 in seen)) { seen[$2] = 1; rows[++count] = $2; callsOf[$2] = calls }
            per[$1, $2] = $4 / calls
        }
        END {
            printf "%-34s %6s", "workload", "calls"
            for (i = 1; i <= n; i++) printf " %12s", order[i]
            for (i = 2; i <= n; i++) printf " %12s", order[1] "/" order[i]
            printf "\n"
            for (r = 1; r <= count; r++) {
                w = rows[r]
                printf "%-34s %6d", w, callsOf[w]
                for (i = 1; i <= n; i++)
                    if ((order[i], w) in per) printf " %12.1f", per[order[i], w]
                    else printf " %12s", "n/a"
                for (i = 2; i <= n; i++)
                    if ((order[i], w) in per && (order[1], w) in per && per[order[i], w] > 0)
                        printf " %12.3f", per[order[1], w] / per[order[i], w]
                    else printf " %12s", "n/a"
                printf "\n"
            }
        }'
    grep -v '^checked:' "$raw/stdout" || true
}
write_summary "$out" measure
