#!/bin/sh
# tools/plot.py on a small run (tests/data/bench_run.json) and on bad input: the good run gives
# every picture; a filtered run gives what it has and drops the stale rest; bad input, or a
# gnuplot that fails, ends non-zero with a message and leaves the output folder as it was.
# usage: check_plot.sh SOURCE_DIR SCRATCH_DIR. Ends with 77 (skipped) when python3 or gnuplot
# is missing, unless INSTRBENCH_REQUIRE_PLOT is set.
set -u
source_dir=$1
scratch=$2
plot="$source_dir/tools/plot.py"
fixture="$source_dir/tests/data/bench_run.json"

for tool in python3 gnuplot; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        if [ -n "${INSTRBENCH_REQUIRE_PLOT:-}" ]; then
            echo "FAIL: $tool is not installed, and INSTRBENCH_REQUIRE_PLOT is set"
            exit 1
        fi
        echo "SKIP: tools/plot.py needs $tool (apt-get install python3 gnuplot-nox)"
        exit 77
    fi
done

rm -rf "$scratch"
mkdir -p "$scratch"
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# The folder's names, sizes and contents, to see that a refused run changed nothing.
snapshot() {
    (cd "$1" && find . -type f | sort | xargs cksum) 2>/dev/null
}

is_png() {
    [ -s "$1" ] && [ "$(head -c 8 "$1" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ]
}

# The whole run.
out="$scratch/out"
if ! "$plot" "$fixture" "$out" >"$scratch/good.log" 2>&1; then
    fail "the fixture was refused:"
    cat "$scratch/good.log"
fi
for png in size.png pattern.png program.png real.png; do
    is_png "$out/$png" || fail "$png is missing, empty or not a PNG"
done
[ -s "$out/table.md" ] || fail "table.md is missing or empty"
cmp -s "$fixture" "$out/run.json" || fail "run.json is not a copy of the input"
grep -q "InstrQV" "$out/table.md" || fail "table.md lacks InstrQV's row"
if ls -a "$out" | grep -q '^\.'"[^.]"; then
    fail "staging files were left in the output folder: $(ls -a "$out")"
fi

# A filtered run, the program's workload alone: drawn, the rest skipped with a note, and the
# pictures of the families it lacks removed rather than left beside the new one.
filtered="$scratch/filtered.json"
{
    echo '{"context": {"processor": "test", "build": "test"}, "benchmarks": ['
    first=1
    for aggregate in median min max; do
        for size in TestSubE TestSubD TestSubX sum; do
            [ $first = 1 ] || echo ','
            first=0
            printf '{"name": "InstrQV/Mainstr/%s_%s", "run_name": "InstrQV/Mainstr/%s", ' \
                "$size" "$aggregate" "$size"
            printf '"run_type": "aggregate", "repetitions": 3, "aggregate_name": "%s", ' "$aggregate"
            printf '"ticks": 1000, "bytes_per_tick": 9.5}'
        done
    done
    echo ']}'
} >"$filtered"
if "$plot" "$filtered" "$out" >"$scratch/filtered.log" 2>&1; then
    is_png "$out/program.png" || fail "the filtered run's program.png is missing"
    for png in size.png pattern.png real.png; do
        [ ! -e "$out/$png" ] || fail "the filtered run left the stale $png"
    done
    grep -q "note: .*no rows of text size" "$scratch/filtered.log" ||
        fail "the filtered run gave no note on the families it lacks:"
else
    fail "the filtered run was refused:"
    cat "$scratch/filtered.log"
fi

# A run from before the benchmark wrote min and max: drawn with one standard deviation either
# side, and the table says so.
older="$scratch/older.json"
printf '{"benchmarks": [\n%s,\n%s]}\n' \
    '{"run_name": "InstrQV/Mainstr/sum", "run_type": "aggregate", "aggregate_name": "median", "repetitions": 9, "ticks": 1300}' \
    '{"run_name": "InstrQV/Mainstr/sum", "run_type": "aggregate", "aggregate_name": "stddev", "repetitions": 9, "ticks": 40}' \
    >"$older"
if "$plot" "$older" "$scratch/older" >"$scratch/older.log" 2>&1; then
    is_png "$scratch/older/program.png" || fail "the older run's program.png is missing"
    grep -q "standard deviation" "$scratch/older/table.md" ||
        fail "the older run's table does not say its spread is the standard deviation"
else
    fail "a run without min and max was refused:"
    cat "$scratch/older.log"
fi

# Bad input: each case is a file, and a phrase the message must hold.
printf '' >"$scratch/empty.json"
printf 'name,iterations,real_time\nInstrQV/Mainstr/TestSubE,1,2\n' >"$scratch/run.csv"
printf '{"context": {}, "benchmarks": [' >"$scratch/cut.json"
printf '{"context": {}}\n' >"$scratch/other.json"
printf '{"benchmarks": [{"name": "InstrQV/Mainstr/TestSubE", "run_name": "InstrQV/Mainstr/TestSubE", "run_type": "iteration", "ticks": 200}]}\n' >"$scratch/once.json"
printf '{"benchmarks": [{"name": "x/y/z_median", "run_name": "x/y/z", "run_type": "aggregate", "aggregate_name": "median", "ticks": 1}]}\n' >"$scratch/unknown.json"
printf '{"benchmarks": [{"name": "wrong/Mainstr/TestSubE", "run_name": "wrong/Mainstr/TestSubE", "run_type": "iteration", "error_occurred": true, "error_message": "wrong result"}]}\n' >"$scratch/failed.json"
printf '{"benchmarks": [{"name": "InstrQV/Mainstr/sum_median", "run_name": "InstrQV/Mainstr/sum", "run_type": "aggregate", "aggregate_name": "median", "repetitions": 3, "ticks": 1000}, {"name": "Naive/v2/Mainstr/sum_median", "run_name": "Naive/v2/Mainstr/sum", "run_type": "aggregate", "aggregate_name": "median", "repetitions": 3, "ticks": 900}]}\n' >"$scratch/slash.json"
cases="
$scratch/missing.json|no such file
$scratch/empty.json|is empty
$scratch/run.csv|is not JSON
$scratch/cut.json|is not JSON
$scratch/other.json|not Google Benchmark's
$scratch/once.json|no median rows
$scratch/unknown.json|none of the workloads
$scratch/failed.json|every row failed
$scratch/slash.json|row .Naive/v2/Mainstr/sum. is not Routine/Workload/Size
$scratch|a folder
"
before=$(snapshot "$out")
echo "$cases" | while IFS='|' read -r input said; do
    [ -n "$input" ] || continue
    fresh="$scratch/never-$(basename "$input")"
    for target in "$out" "$fresh"; do
        "$plot" "$input" "$target" >"$scratch/bad.log" 2>&1
        code=$?
        [ $code -ne 0 ] || echo "FAIL: $input into $target ended with code 0"
        grep -q "^tools/plot.py: .*$said" "$scratch/bad.log" ||
            echo "FAIL: $input: the message lacks \"$said\": $(cat "$scratch/bad.log")"
    done
    [ ! -e "$fresh" ] || echo "FAIL: $input created the output folder $fresh"
done >"$scratch/bad_cases.log"
if [ -s "$scratch/bad_cases.log" ]; then
    cat "$scratch/bad_cases.log"
    failures=$((failures + 1))
fi
[ "$(snapshot "$out")" = "$before" ] || fail "bad input changed the output folder"

# Usage errors.
for args in "" "--ratio-to=InstrQV $fixture" "--no-such-option $fixture" "a.json b.json c.json"; do
    # shellcheck disable=SC2086 # the words are the arguments
    if "$plot" $args >"$scratch/usage.log" 2>&1; then
        fail "tools/plot.py $args ended with code 0"
    fi
done

# A gnuplot that fails on the second picture, after writing an empty one: nothing moves.
mkdir -p "$scratch/bin"
cat >"$scratch/bin/gnuplot" <<'EOF'
#!/bin/sh
[ "$1" = size.png.gp ] && exec "$REAL_GNUPLOT" "$1"
: >"${1%.gp}"
echo "gnuplot: broken on purpose" >&2
exit 1
EOF
chmod +x "$scratch/bin/gnuplot"
REAL_GNUPLOT=$(command -v gnuplot)
export REAL_GNUPLOT
if PATH="$scratch/bin:$PATH" "$plot" "$fixture" "$out" >"$scratch/broken.log" 2>&1; then
    fail "a failing gnuplot ended with code 0"
fi
grep -q "gnuplot failed" "$scratch/broken.log" || fail "no message for a failing gnuplot: $(cat "$scratch/broken.log")"
[ "$(snapshot "$out")" = "$before" ] || fail "a failing gnuplot changed the output folder"

# Several runs as ratios to one routine.
ratio="$scratch/ratio"
if "$plot" --ratio-to=InstrQV "$fixture" "$fixture" "$ratio" >"$scratch/ratio.log" 2>&1; then
    is_png "$ratio/ratio.png" || fail "ratio.png is missing or not a PNG"
    grep -q "| strstr |" "$ratio/ratio.md" || fail "ratio.md lacks strstr's row"
else
    fail "the ratio run was refused:"
    cat "$scratch/ratio.log"
fi
if "$plot" --ratio-to=NoSuchRoutine "$fixture" "$fixture" "$scratch/never-ratio" >"$scratch/bad.log" 2>&1; then
    fail "a ratio to a routine the runs lack ended with code 0"
fi
[ ! -e "$scratch/never-ratio" ] || fail "a refused ratio run created its output folder"

# Routines of one's own, named with the characters the list allows, and a baseline revision's
# copy: each is in every table and every picture that has InstrQV, drawn thick like ours in a
# colour of the palette for them. memmem (strstr's rows, renamed) pays a strlen: its found rows
# on the real texts are banded and noted. Two text files with long names get turned labels.
own="$scratch/own.json"
python3 - "$fixture" "$own" <<'EOF'
import json, sys
doc = json.load(open(sys.argv[1]))
rows = doc["benchmarks"]
extra = []
renames = {"InstrQV": ["My-Search.v2", "Other_2", "InstrQV@HEAD~1"], "strstr": ["memmem"]}
for row in rows:
    routine, rest = row["run_name"].split("/", 1)
    for name in renames.get(routine, []):
        extra.append(dict(row, run_name=name + "/" + rest))
    if "_file_notes_" in rest:
        for text in ("project_documentation_txt", "benchmark_sources_txt"):
            extra.append(dict(row, run_name=routine + "/" + rest.replace("_notes_", "_%s_" % text)))
doc["benchmarks"] = rows + extra
json.dump(doc, open(sys.argv[2], "w"))
EOF
if "$plot" "$own" "$scratch/own" >"$scratch/own.log" 2>&1; then
    ours=$(grep -c '^| InstrQV |' "$scratch/own/table.md")
    for name in My-Search.v2 Other_2 'InstrQV@HEAD~1'; do
        [ "$(grep -c "^| $name |" "$scratch/own/table.md")" = "$ours" ] ||
            fail "table.md has $name in fewer tables than InstrQV's $ours"
    done
    grep -q "memmem run strlen over the whole text" "$scratch/own/table.md" ||
        fail "table.md does not say that memmem's found rows on the real texts are its strlen"
else
    fail "the run with routines of one's own was refused:"
    cat "$scratch/own.log"
fi
if ! python3 - "$source_dir/tools" "$fixture" "$own" "$source_dir/routines/peers" \
    >"$scratch/styles.log" 2>&1 <<'EOF'
import glob, itertools, math, re, sys
sys.path.insert(0, sys.argv[1])
import plot

problems = []
def Check(ok, what):
    if not ok:
        problems.append(what)

def Lab(colour):
    rgb = [int(colour[k:k + 2], 16) / 255 for k in (1, 3, 5)]
    r, g, b = [c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4 for c in rgb]
    xyz = ((0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047, 0.2126 * r + 0.7152 * g + 0.0722 * b,
           (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883)
    fx, fy, fz = [t ** (1 / 3) if t > 0.008856 else 7.787 * t + 16 / 116 for t in xyz]
    return 116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)

def Delta(c1, c2):
    """CIEDE2000: how far apart two colours look."""
    (L1, a1, b1), (L2, a2, b2) = Lab(c1), Lab(c2)
    C = (math.hypot(a1, b1) + math.hypot(a2, b2)) / 2
    G = 0.5 * (1 - math.sqrt(C ** 7 / (C ** 7 + 25 ** 7)))
    a1, a2 = (1 + G) * a1, (1 + G) * a2
    C1, C2 = math.hypot(a1, b1), math.hypot(a2, b2)
    h1 = math.degrees(math.atan2(b1, a1)) % 360 if C1 else 0
    h2 = math.degrees(math.atan2(b2, a2)) % 360 if C2 else 0
    dh = 0 if C1 * C2 == 0 else (h2 - h1 + 180) % 360 - 180
    dH = 2 * math.sqrt(C1 * C2) * math.sin(math.radians(dh / 2))
    Lm, Cm = (L1 + L2) / 2, (C1 + C2) / 2
    hm = h1 + h2 if C1 * C2 == 0 else (h1 + h2) / 2 if abs(h1 - h2) <= 180 else (
        (h1 + h2 + 360) / 2 if h1 + h2 < 360 else (h1 + h2 - 360) / 2)
    T = (1 - 0.17 * math.cos(math.radians(hm - 30)) + 0.24 * math.cos(math.radians(2 * hm)) +
         0.32 * math.cos(math.radians(3 * hm + 6)) - 0.20 * math.cos(math.radians(4 * hm - 63)))
    Sl = 1 + 0.015 * (Lm - 50) ** 2 / math.sqrt(20 + (Lm - 50) ** 2)
    Sc, Sh = 1 + 0.045 * Cm, 1 + 0.015 * Cm * T
    Rt = (-math.sin(math.radians(60 * math.exp(-((hm - 275) / 25) ** 2))) * 2 *
          math.sqrt(Cm ** 7 / (Cm ** 7 + 25 ** 7)))
    return math.sqrt(((L2 - L1) / Sl) ** 2 + ((C2 - C1) / Sc) ** 2 + (dH / Sh) ** 2 +
                     Rt * (C2 - C1) / Sc * dH / Sh)

Check(abs(Delta("#000000", "#ffffff") - 100) < 0.01, "CIEDE2000 of black and white is not 100")
# No two routines share a colour family, and no two colours look alike.
table = [(n, c, f) for n, (c, f, _, _) in
         list(plot.OURS.items()) + list(plot.PEERS.items()) + list(plot.MARKS.items())]
table += [("yours %d" % k, c, f) for k, (c, f) in enumerate(plot.YOURS)]
for (n1, c1, f1), (n2, c2, f2) in itertools.combinations(table, 2):
    Check(f1 != f2, "%s and %s share the colour family %s" % (n1, n2, f1))
    Check(Delta(c1, c2) >= 15, "%s (%s) and %s (%s) look alike: CIEDE2000 %.1f" % (
        n1, c1, n2, c2, Delta(c1, c2)))
# Every peer the list registers has a style of its own, and the strlen mark goes to peers only.
for source in glob.glob(sys.argv[4] + "/*.cpp"):
    for name in re.findall(r'\.name = "([^"]+)"', open(source).read()):
        Check(name in plot.PEERS, "the peer %s (%s) has no style in tools/plot.py" % (name, source))
Check(set(plot.PAYS_STRLEN) <= set(plot.PEERS), "PAYS_STRLEN names a routine that is no peer")

# Routines of one's own are drawn like ours, each in its own colour of the palette in name
# order, whatever their names hash to; past the palette's end they come round dashed.
names = ["zeta", "alpha", "My-Search.v2", "InstrQV@HEAD~1", "b", "c"]
plot.AssignYours(names + ["InstrQV", "strstr"])
looks = [plot.Style(n) for n in sorted(names)]
for look in looks:
    Check(look.bold and look.width == 3.0, "%s is drawn thin" % look.routine)
Check(len({(l.colour, l.dash) for l in looks}) == len(looks), "two of yours are drawn alike")
Check([l.colour for l in looks[:len(plot.YOURS)]] == [c for c, _ in plot.YOURS],
      "yours do not take the palette in name order")

# In the pictures: each of yours wherever InstrQV is, in its palette colour; the strlen bands
# in the real texts' found panels only, and only when a peer pays one.
for path, own in ((sys.argv[2], False), (sys.argv[3], True)):
    rows, context = plot.ReadRun(path)
    plot.AssignYours({key[0] for key in rows})
    spread = plot.Spread(rows)
    for make in (plot.SizeFigure, plot.PatternFigure, plot.ProgramFigure, plot.RealFigure):
        figure = make(rows, spread, "test", (plot.TICK_NOTE, spread.Note()), [])
        script = figure.Script()
        panels = script.split("\nreset\n")[1:]
        banded = [p for p in panels if "set object rect" in p]
        Check(all("pattern found" in p for p in banded),
              "%s of %s: strlen bands outside the found panels" % (figure.name, path))
        Check(bool(banded) == (own and figure.name == "real.png"),
              "%s of %s: strlen bands where no peer pays one, or none behind memmem" % (
                  figure.name, path))
        if not own:
            continue
        for name in ("My-Search.v2", "Other_2", "InstrQV@HEAD~1"):
            look = plot.Style(name)
            Check(name in figure.routines, "%s lacks %s" % (figure.name, name))
            Check(re.search(r"lc rgb %s title %s" % (re.escape(plot.Quote(look.colour)),
                                                     re.escape(plot.Quote(name))), script),
                  "%s: no legend entry for %s in %s" % (figure.name, name, look.colour))
        if figure.name == "real.png":
            Check("rotate by 30" in script and "…" in script,
                  "real.png: the long text names are neither turned nor shortened")
if problems:
    print("\n".join(problems))
    sys.exit(1)
EOF
then
    fail "the pictures' routines and styles:"
    cat "$scratch/styles.log"
fi

if [ $failures -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "tools/plot.py: all checks passed"
