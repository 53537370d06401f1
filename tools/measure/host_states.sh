#!/bin/sh
# What a shared host does to one process's timings: the four kinds of fixed work on every
# processor, then eight processes that time InstrQV and string_view_find where they started and
# after moves. Usage: tools/measure/host_states.sh [build dir]  (default build/default; builds
# the host_states target there). Takes about 10 s.
set -eu
build=${1:-build/default}
cmake --build "$build" --target host_states > /dev/null
echo "# tools/measure/host_states.sh $build, $(git rev-parse --short HEAD), $(date -u '+%F %H:%M')"
"$build/host_states" probes
echo "ticks per call on the program's workload, eight processes:"
for i in 1 2 3 4 5 6 7 8; do "$build/host_states" moves; done
