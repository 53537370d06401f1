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
cases="
$scratch/missing.json|no such file
$scratch/empty.json|is empty
$scratch/run.csv|is not JSON
$scratch/cut.json|is not JSON
$scratch/other.json|not Google Benchmark's
$scratch/once.json|no median rows
$scratch/unknown.json|none of the workloads
$scratch/failed.json|every row failed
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

if [ $failures -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "tools/plot.py: all checks passed"
