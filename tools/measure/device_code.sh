#!/bin/sh
# Whether each compiler device of InstrQV changes the code at all: the placed copy of InstrQV
# without the device (InstrQV~no_<device>, at the same 0-byte placement) against the placed copy
# of InstrQV itself, disassembled without addresses or encodings and with the copies' names made
# the same, then compared. "identical" means the device does nothing in that compiler.
# Usage: tools/measure/device_code.sh [build dir...]  (default: build/default build/clang
# build/linux-i686 build/windows). Prints the differing lines of each pair and writes them to
# docs/results/measure/device_code/<date>_<machine>.txt (names and MACHINE, OUT:
# tools/measure/results.sh).
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$root/tools/measure/results.sh"
cmdline="tools/measure/device_code.sh${1:+ $*}"
[ $# -gt 0 ] || set -- build/default build/clang build/linux-i686 build/windows
builds="$*"
out=$(summary_path measure/device_code "" txt)
listing() {
    objdump -d --no-show-raw-insn --no-addresses -C "$1" |
        sed -e 's/InstrQV_[A-Za-z0-9_]*_at0/InstrQV_at0/g' -e 's/<[^>]*>//g' |
        grep -v "file format" | sed 's/[[:space:]]\{1,\}/ /g'
}
measure() {
header "$cmdline"
for build in $builds; do
    dir=$build/compare/CMakeFiles/instrbench_placed.dir/placed
    ext=o
    [ -f "$dir/InstrQV_at0.cpp.o" ] || ext=obj
    compiler=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$build/CMakeCache.txt")
    [ -n "$compiler" ] || compiler=$(sed -n 's/^CMAKE_CXX_COMPILER_AR:[A-Z]*=\(.*\)-ar$/\1/p' "$build/CMakeCache.txt" | sed 's/gcc$/g++/')
    echo "== $build: $("$compiler" --version | head -n 1)"
    listing "$dir/InstrQV_at0.cpp.$ext" > /tmp/device_code.base.$$
    echo "  InstrQV: $(grep -c . /tmp/device_code.base.$$) lines"
    for device in tzcnt mask_barrier block1_barrier hint; do
        listing "$dir/InstrQV_no_${device}_at0.cpp.$ext" > /tmp/device_code.var.$$
        if cmp -s /tmp/device_code.base.$$ /tmp/device_code.var.$$; then
            echo "  no_$device: identical"
        else
            n=$(diff /tmp/device_code.base.$$ /tmp/device_code.var.$$ | grep -c '^[<>]' || true)
            echo "  no_$device: differs ($n lines changed)"
            diff /tmp/device_code.base.$$ /tmp/device_code.var.$$ | grep '^[<>]' | head -n 12 | sed 's/^/    /'
        fi
    done
done
rm -f /tmp/device_code.base.$$ /tmp/device_code.var.$$
}
write_summary "$out" measure
