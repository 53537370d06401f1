#!/bin/sh
# What a shared host does to one process's timings: the four kinds of fixed work on every
# processor, then eight processes that time InstrQV and string_view_find where they started and
# after moves. Usage: tools/measure/host_states.sh [build dir]  (default build/default; builds
# the host_states target there). Takes about 10 s. Prints the figures and writes them to
# docs/results/measure/host_states/<date>_<machine>[_<build>].txt (names and MACHINE, OUT:
# tools/measure/results.sh).
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$root/tools/measure/results.sh"
build=${1:-build/default}
cmake --build "$build" --target host_states > /dev/null
out=$(summary_path measure/host_states "$(build_suffix "$build")" txt)

measure() {
    header "tools/measure/host_states.sh $build"
    "$build/host_states" probes
    echo "ticks per call on the program's workload, eight processes:"
    for i in 1 2 3 4 5 6 7 8; do "$build/host_states" moves; done
}
write_summary "$out" measure
