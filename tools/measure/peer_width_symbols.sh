#!/bin/sh
# Which of glibc's variants the comparison's calls reach at each --peer-width: the comparison is
# run under gdb (which follows the program's start again under the masks) to its end, and the
# addresses in its GOT that the dynamic linker resolved for strstr and strlen are named with
# `info symbol` (glibc's symbol names need libc6-dbg).
#
# Usage: tools/measure/peer_width_symbols.sh COMPARE [CORES]
#   COMPARE  the instrbench_compare to run (build/default/instrbench_compare)
#   CORES    a taskset list of processors (12-13)
set -eu
if [ $# -lt 1 ]; then
    sed -n '2,9p' "$0" >&2
    exit 1
fi
compare=$1
cores=${2:-12-13}
script=$(mktemp /tmp/peer_width_symbols.XXXXXX)
trap 'rm -f "$script"' EXIT
cat > "$script" <<'GDB'
set pagination off
set breakpoint pending on
break exit
run
info symbol *(void**)&'strstr@got.plt'
info symbol *(void**)&'strlen@got.plt'
GDB
echo "# tools/measure/peer_width_symbols.sh $compare $cores, $(date -u '+%F %H:%M UTC')"
for width in native avx2 sse2; do
    echo "== --peer-width=$width"
    taskset -c "$cores" gdb -q -batch -x "$script" --args "$compare" InstrQV strstr \
        --workload='^Mainstr/sum$' --rounds=1 --processes=1 --peer-width="$width" 2>&1 |
        grep ' in section '
done
