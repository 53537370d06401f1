#!/bin/sh
# Whether each compiler device of InstrQV changes the code at all: the placed copy of InstrQV
# without the device (InstrQV~no_<device>, at the same 0-byte placement) against the placed copy
# of InstrQV itself, disassembled without addresses or encodings and with the copies' names made
# the same, then compared. "identical" means the device does nothing in that compiler.
# Usage: tools/measure/device_code.sh [build dir...]  (default: build/default build/clang
# build/linux-i686 build/windows). Writes the differing lines of each pair to stdout.
set -eu
[ $# -gt 0 ] || set -- build/default build/clang build/linux-i686 build/windows
listing() {
    objdump -d --no-show-raw-insn --no-addresses -C "$1" |
        sed -e 's/InstrQV_[A-Za-z0-9_]*_at0/InstrQV_at0/g' -e 's/<[^>]*>//g' |
        grep -v "file format" | sed 's/[[:space:]]\{1,\}/ /g'
}
for build in "$@"; do
    dir=$build/bench/CMakeFiles/instrbench_placed.dir/placed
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
