#!/usr/bin/env python3
"""The house as drawn from its includes: the lines in each folder, and every include that runs
from a folder to another. A folder stands on a floor; an include may run down or stay in its
folder, never up nor across to another folder of the same floor.

usage: tools/house.py [--check] [ROOT]
  --check  exits 1 when an include runs up or across, or a folder of the house holds more than a
           third of its lines (tests/ and docs/ are not rooms of the house: they stand outside)
"""
import os
import re
import subprocess
import sys

# Bottom to top. A folder's code may include its own folder's and the floors below.
FLOORS = [
    ["platform"],
    ["console"],
    ["search"],
    ["corpus"],
    ["routines", "driver"],
    ["guard"],
    ["certify", "compare", "bench"],
    ["tools", "examples"],
]
OUTSIDE = ["tests", "docs", "cmake"]  # the tests, the pages, the build's own helpers
SOURCES = re.compile(r"\.(cpp|hpp|h|in|py|sh|cmake)$|(^|/)CMakeLists\.txt$|(^|/)plot$")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"/]+)/[^"]+"', re.M)


def floor_of(folder):
    for level, folders in enumerate(FLOORS):
        if folder in folders:
            return level
    return None


def tracked(root):
    try:
        out = subprocess.run(["git", "-C", root, "ls-files"], check=True, capture_output=True,
                             text=True).stdout
        return [line for line in out.splitlines() if line]
    except (OSError, subprocess.CalledProcessError):
        found = []
        for top, _, files in os.walk(root):
            if "/.git" in top or "/build" in top:
                continue
            for name in files:
                found.append(os.path.relpath(os.path.join(top, name), root))
        return found


def main(argv):
    check = "--check" in argv
    args = [a for a in argv if a != "--check"]
    root = args[0] if args else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    lines = {}
    edges = {}
    for path in tracked(root):
        if "/" not in path or not SOURCES.search(path):
            continue
        folder = path.split("/", 1)[0]
        try:
            with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
                text = f.read()
        except OSError:
            continue
        lines[folder] = lines.get(folder, 0) + text.count("\n")
        if path.endswith((".cpp", ".hpp", ".h", ".in")):
            for target in INCLUDE.findall(text):
                if target != folder and os.path.isdir(os.path.join(root, target)):
                    edges.setdefault((folder, target), []).append(path)

    house = {f: n for f, n in lines.items() if f not in OUTSIDE}
    total = sum(house.values())
    print(f"{'folder':<10} {'lines':>6} {'share':>6}  floor")
    for folder in sorted(lines, key=lambda f: (floor_of(f) is None, floor_of(f) or 0, f)):
        level = floor_of(folder)
        share = f"{100 * lines[folder] / total:5.1f}%" if folder in house else "     -"
        where = str(level) if level is not None else "outside"
        print(f"{folder:<10} {lines[folder]:>6} {share}  {where}")
    print(f"{'house':<10} {total:>6}")

    problems = []
    for folder, n in house.items():
        if floor_of(folder) is None:
            problems.append(f"{folder}/ stands on no floor (add it to FLOORS in tools/house.py)")
        if 3 * n > total:
            problems.append(f"{folder}/ holds {n} of the house's {total} lines, above a third")
    print("\nincludes between folders:")
    for (source, target), paths in sorted(edges.items()):
        a, b = floor_of(source), floor_of(target)
        wrong = source not in OUTSIDE and (b is None or a is None or b >= a)
        mark = "  UP" if wrong else ""
        print(f"  {source} -> {target} ({len(paths)}){mark}")
        if wrong:
            problems.append(f"{source}/ includes {target}/, which is not below it: "
                            + ", ".join(sorted(set(paths))))
    for problem in problems:
        print("house.py: " + problem, file=sys.stderr)
    return 1 if check and problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
