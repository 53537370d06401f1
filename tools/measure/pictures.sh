#!/bin/sh
# The pictures of docs/results/bench: one bare run of the GCC build's benchmark (every routine
# of the list, InstrFL and, when configured, stringzilla; 15 repetitions of every row), drawn by
# tools/plot.py. Usage: tools/measure/pictures.sh [build dir] [raw dir]  (default build/default
# and <build dir>/results/bench). About five minutes. The filter is the bare run's own (no
# real-text row of one length) with the routines of other revisions (<name>@<rev>, present when
# INSTRBENCH_BASELINE is set) left out, so that the pictures show today's routines only.
# The run's JSON, its output and stderr, and tools/plot.py's full-size pictures stay in the raw
# folder (run.json, run.txt, run.err, plots/), outside git. Into docs/results/bench go
# <date>_<machine>[_<build>].md, the table of medians, and <date>_<machine>[_<build>]_<picture>.png
# for size, pattern, program, real and stress, their colours quantised when pngquant or optipng
# is installed (apt-get install pngquant optipng). Names and MACHINE: tools/measure/results.sh.
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$root/tools/measure/results.sh"
build=${1:-build/default}
raw=${2:-$(raw_dir "$build" bench)}
mkdir -p "$raw"
filter='-_(found|absent)[0-9]+/|@'
"$build/instrbench_bench" --benchmark_filter="$filter" --benchmark_out="$raw/run.json" \
    --benchmark_out_format=json > "$raw/run.txt" 2> "$raw/run.err"
"$root/tools/plot.py" "$raw/run.json" "$raw/plots"

table=$(OUT='' summary_path bench "$(build_suffix "$build")" md)
name=${table%.md}
{
    md_header "tools/measure/pictures.sh $build"
    echo
    echo "The medians behind the pictures ${name##*/}_{size,pattern,program,real,stress}.png beside this"
    echo "file, from one run of \`$build/instrbench_bench --benchmark_filter='$filter'"
    echo "--benchmark_out=run.json --benchmark_out_format=json\` drawn by \`tools/plot.py run.json\`"
    echo "(the run's JSON stayed in $raw, outside git)."
    echo
    cat "$raw/plots/table.md"
} > "$table"
echo "written: $table"
for picture in size pattern program real stress; do
    if [ -f "$raw/plots/$picture.png" ]; then
        shrink_png "$raw/plots/$picture.png" "${name}_$picture.png"
        echo "written: ${name}_$picture.png"
    else
        rm -f "${name}_$picture.png"
    fi
done
