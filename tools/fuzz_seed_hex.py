#!/usr/bin/env python3
"""Writes the fuzzer's seed tests/fuzz/corpus/hex_near_misses (the input's layout: the top of
tests/fuzz/fuzz.cpp): 9000 random hex digits with a 16-digit pattern at 8000 and, from 4200 to
7800, a near miss of it (a digit changed) every 90 bytes. The other seeds are texts of a few
dozen bytes or runs of one; past the first 4 KiB of this one, a search that widens its filter
as failed candidates crowd (to grams of the pattern, say) enters its later stages, and the
fuzzer's changes to it reach them.

usage: tools/fuzz_seed_hex.py [OUT]   (OUT: tests/fuzz/corpus/hex_near_misses)
"""
import random
import sys

DIGITS = "0123456789abcdef"
PATTERN = "9c04e1fa3b7d5268"


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "tests/fuzz/corpus/hex_near_misses"
    r = random.Random(25)
    text = [r.choice(DIGITS) for _ in range(9000)]
    for at in range(4200, 7800, 90):
        miss = list(PATTERN)
        k = r.randrange(len(PATTERN))
        miss[k] = DIGITS[(DIGITS.index(miss[k]) + 1) % len(DIGITS)]
        text[at:at + len(PATTERN)] = miss
    text[8000:8000 + len(PATTERN)] = list(PATTERN)
    text = "".join(text)
    assert text.find(PATTERN) == 8000
    # routine 0, text +3 and pattern +5, start 1, mode 0 with the runs ending at a no-access
    # page, the input's own bytes behind the zeros, no gap, not long; the text's length.
    header = bytes([0, 0x53, 1, 1, 0, 0, len(text) & 255, len(text) >> 8])
    with open(out, "wb") as f:
        f.write(header + text.encode() + PATTERN.encode() + b"\0" + b"\xff" * 8)


if __name__ == "__main__":
    main()
