#!/bin/sh
# InstrFL's group walk as each compiler emits it: search/instr_fl.cpp compiled alone with g++
# and clang++ at the Release build's -O3 (64-bit, and -m32 -msse2 for the 32-bit build), and of
# each Stage<N> (or InstrFL, Widened, SixBytes, OneByte, GramWalk and WordGrams, where they are inlined) the
# group loops: from a backward jump's target to the first conditional jump, with 4 pminub or more
# (GramWalk's 3), and the lines that bring a forward exit back to it.
# Usage: tools/measure/instr_fl_loop.sh  (prints; docs/tuning.md quotes it)
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for cc in g++ clang++; do
    for bits in 64 32; do
        flags="-std=c++20 -O3 -DNDEBUG -I$root"
        [ "$bits" = 32 ] && flags="$flags -m32 -msse2"
        # shellcheck disable=SC2086 # flags are words
        if ! $cc $flags -c "$root/search/instr_fl.cpp" -o "$work/fl.o" 2> "$work/err"; then
            echo "== $cc $bits-bit: not built ($(head -n 1 "$work/err"))"
            continue
        fi
        echo "== $cc $bits-bit: $($cc --version | head -n 1)"
        objdump -d --no-show-raw-insn -C "$work/fl.o" > "$work/fl.dis"
        python3 - "$work/fl.dis" <<'PY'
import re, sys
func, code = "", []
for line in open(sys.argv[1]):
    m = re.match(r"^[0-9a-f]+ <(.*)>:$", line)
    if m:
        func = m.group(1)
        continue
    m = re.match(r"^\s*([0-9a-f]+):\s+(.*)$", line.rstrip())
    if m and ("Stage<" in func or func.startswith("InstrFL") or
              re.search(r"::(Widened|SixBytes|OneByte|GramWalk|WordGrams|Grams<[0-9]+u?l?>)\(", func)):
        code.append((func, int(m.group(1), 16), m.group(2)))
seen = set()
index = {(c[0], c[1]): k for k, c in enumerate(code)}
for k, (func, at, text) in enumerate(code):
    j = re.match(r"j\w+\s+([0-9a-f]+)\s", text + " ")
    if not j or int(j.group(1), 16) >= at or (func, int(j.group(1), 16)) not in index:
        continue
    target = int(j.group(1), 16)
    # The trip: from the jump's target to the first conditional jump after it; where that jump
    # leaves forward and comes back by this one, the lines from its target to here as well.
    start = index[(func, target)]
    end = start
    while end < len(code) and not re.match(r"j(?!mp)\w+\s", code[end][2]):
        end += 1
    body = code[start:end + 1]
    # The gram walks' trips have three (the zero looked for in four blocks), the filters' four or more.
    least = 3 if "Gram" in func else 4
    if sum("pminub" in t for _, _, t in body) < least or (func, target) in seen:
        continue
    seen.add((func, target))
    tail = []
    if end != k:
        exit_to = re.match(r"j\w+\s+([0-9a-f]+)\s", code[end][2] + " ")
        back = index.get((func, int(exit_to.group(1), 16))) if exit_to else None
        if back is not None and 0 <= k - back < 8:
            tail = code[back:k + 1]
    stage = re.search(r"Stage<(\d)>", func)
    own = re.search(r"::(Widened|SixBytes|OneByte|GramWalk|WordGrams|Grams<[0-9]+u?l?>)\(", func)
    name = (stage.group(0) if stage else
            own.group(1) + " (its Stage calls inlined)" if own else
            "InstrFL (its Stage calls inlined)")
    print("-- %s: %d instructions a trip, from %x" % (name, len(body) + len(tail), target))
    for _, a, t in body:
        print("   %6x  %s" % (a, re.sub(r"\s+<.*>", "", t)))
    if tail:
        print("   ...")
        for _, a, t in tail:
            print("   %6x  %s" % (a, re.sub(r"\s+<.*>", "", t)))
PY
    done
done
