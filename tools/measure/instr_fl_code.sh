#!/bin/sh
# InstrFL's code as each compiler emits it: the loops of search/instr_fl.cpp's object in the GCC
# and clang 64-bit builds (a backward jump and its target), so
# that the candidate-free walk can be read off. Usage: tools/measure/instr_fl_code.sh
# [build dir...]  (default: build/default build/clang). The whole object: objdump -d
# --no-show-raw-insn -C <build>/CMakeFiles/instrbench_search.dir/search/instr_fl.cpp.o
# Prints the loops and writes them to docs/results/measure/instr_fl_code/<date>_<machine>.txt
# (names and MACHINE, OUT: tools/measure/results.sh).
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$root/tools/measure/results.sh"
cmdline="tools/measure/instr_fl_code.sh${1:+ $*}"
[ $# -gt 0 ] || set -- build/default build/clang
builds="$*"
out=$(summary_path measure/instr_fl_code "" txt)
measure() {
header "$cmdline"
for build in $builds; do
    obj=$build/CMakeFiles/instrbench_search.dir/search/instr_fl.cpp.o
    echo "== $build: $(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$build/CMakeCache.txt" | xargs -I{} sh -c '{} --version | head -n 1')"
    objdump -d --no-show-raw-insn -C "$obj" > /tmp/instr_fl_code.$$
    # The anchor walk's loops: four blocks per trip (a step of 0x40), from the target of a
    # backward jump to the jump; one per filter width (last byte alone, pair, pair and extras).
    python3 - /tmp/instr_fl_code.$$ <<'PY'
import re, sys
lines = open(sys.argv[1]).read().splitlines()
code = []
func = ""
for line in lines:
    m = re.match(r"^[0-9a-f]+ <(.*)>:$", line)
    if m:
        func = m.group(1)
        continue
    m = re.match(r"^\s*([0-9a-f]+):\s*(.*)$", line)
    if m:
        code.append((func, int(m.group(1), 16), m.group(2).strip()))
index = {(f, a): i for i, (f, a, _) in enumerate(code)}
for i, (f, a, text) in enumerate(code):
    m = re.match(r"^j\w+\s+([0-9a-f]+)\b", text)
    if not m or not f.startswith("InstrFL"):
        continue
    target = int(m.group(1), 16)
    if target > a or (f, target) not in index:
        continue
    body = code[index[(f, target)] : i + 1]
    if not any("pcmpeqb" in t for _, _, t in body) or len(body) > 80:
        continue
    if not any(re.search(r"\$0x40,", t) for _, _, t in body):
        continue
    print(f"-- loop {target:x}..{a:x} in {f}: {len(body)} instructions")
    for _, addr, t in body:
        print(f"   {addr:6x}: {t}")
PY
done
rm -f /tmp/instr_fl_code.$$
}
write_summary "$out" measure
