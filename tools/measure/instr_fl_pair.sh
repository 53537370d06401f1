#!/bin/sh
# InstrFL of this tree against InstrFL of revision REV, in one process (tools/instr_fl_pair.cpp):
# search/instr_fl.cpp of both compiled alone with g++ at the Release build's -O3 (-m32 -msse2
# with BITS=32), the older one's entry renamed InstrFLOld, and the probe run with the rest of the
# arguments, pinned to $CPU (12).
# Usage: tools/measure/instr_fl_pair.sh REV LENGTH [SIZE] [ALPHABET]   ($PATTERN: a given pattern)
# e.g. tools/measure/instr_fl_pair.sh 5938254 16 1048576 ACGT
set -eu
if [ $# -lt 2 ]; then
    sed -n '2,7p' "$0" >&2
    exit 1
fi
root=$(cd "$(dirname "$0")/../.." && pwd)
rev=$1
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
flags="-std=c++20 -O3 -DNDEBUG"
[ "${BITS:-64}" = 32 ] && flags="$flags -m32 -msse2"
# The other revision's routine, built against its own headers.
mkdir -p "$work/old/search"
for f in instr_fl.cpp search.hpp sse2.hpp two_way.hpp; do
    git -C "$root" show "$rev:search/$f" > "$work/old/search/$f" 2> /dev/null || true
done
# shellcheck disable=SC2086 # flags are words
g++ $flags -I"$work/old" -DInstrFL=InstrFLOld -c "$work/old/search/instr_fl.cpp" -o "$work/old.o"
# shellcheck disable=SC2086
g++ $flags -I"$root" -c "$root/search/instr_fl.cpp" -o "$work/new.o"
# shellcheck disable=SC2086
g++ $flags "$root/tools/instr_fl_pair.cpp" "$work/old.o" "$work/new.o" -o "$work/pair"
taskset -c "${CPU:-12}" "$work/pair" "$@"
