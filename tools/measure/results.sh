# Sourced by the measuring scripts (tools/*.sh, tools/measure/*.sh), after they set `root` to the
# checkout: where a result goes and what it is called (docs/results/README.md).
#
#   summary (kept in git):  docs/results/<what>/<date>_<machine>[_<build>][_<part>].<ext>
#   raw output (not kept):  <build dir>/results/<what>/  (Google Benchmark JSON, stderr logs)
#
# <date> is the day the script started (UTC); <machine> is $MACHINE, or a name made from
# /proc/cpuinfo (zen3-epyc, zen4-ryzen, intel-f6m85, ...): set MACHINE to say which machine it
# was when the made-up name would not. <build> is left out for build/default (GCC, x86-64) and is
# clang64, i686, wine or the build folder's name otherwise; LABEL overrides it. RESULTS names
# another folder than docs/results; OUT one file instead of the dated name.

results=${RESULTS:-$root/docs/results}
started_day=$(date -u +%F)
started_at=$(date -u '+%F %H:%M UTC')

# The machine's name for file names: $MACHINE, else the processor's core and product.
machine_name() {
    if [ -n "${MACHINE:-}" ]; then
        echo "$MACHINE"
        return
    fi
    if [ ! -r /proc/cpuinfo ]; then
        uname -m | tr 'A-Z_' 'a-z-'
        return
    fi
    awk -F': *' '
        $1 ~ /^vendor_id/ && vendor == "" { vendor = $2 }
        $1 ~ /^cpu family/ && family == "" { family = $2 + 0 }
        $1 ~ /^model[ \t]*$/ && model == "" { model = $2 + 0 }
        $1 ~ /^model name/ && name == "" { name = $2 }
        END {
            core = ""
            if (vendor == "AuthenticAMD") {
                if (family == 23) core = model >= 48 ? "zen2" : "zen1"
                else if (family == 25) core = (model >= 16 && model < 32) || (model >= 96 && model < 128) || (model >= 160 && model < 176) ? "zen4" : "zen3"
                else if (family == 26) core = "zen5"
                else core = "amd-f" family "m" model
            } else if (vendor == "GenuineIntel") {
                core = "intel-f" family "m" model
            } else {
                core = vendor != "" ? tolower(vendor) : "unknown"
            }
            product = ""
            n = split("EPYC Ryzen Threadripper Xeon Core Atom", products, " ")
            for (i = 1; i <= n; i++) if (index(name, products[i])) { product = "-" tolower(products[i]); break }
            gsub(/[^a-z0-9-]/, "-", core)
            print core product
        }' /proc/cpuinfo
}

# The build's part of a file name: "" for build/default, else "_<label>".
build_suffix() {
    if [ -n "${LABEL:-}" ]; then
        echo "_$LABEL"
        return
    fi
    case $(basename "$1") in
        default) echo "" ;;
        clang) echo "_clang64" ;;
        linux-i686) echo "_i686" ;;
        windows) case "${RUNNER:-}" in *wine*) echo "_wine" ;; *) echo "_windows" ;; esac ;;
        *) echo "_$(basename "$1")" ;;
    esac
}

# summary_path WHAT BUILD_SUFFIX EXT: the dated summary's path (or $OUT), its folder made.
summary_path() {
    if [ -n "${OUT:-}" ]; then
        path=$OUT
    else
        path="$results/$1/${started_day}_$(machine_name)$2.$3"
    fi
    mkdir -p "$(dirname "$path")"
    echo "$path"
}

# raw_dir BUILD WHAT: the folder for raw output inside the build folder (git ignores build/).
raw_dir() {
    mkdir -p "$1/results/$2"
    echo "$1/results/$2"
}

# The summary's first two lines: the command that makes it, then when it started, from what
# commit and where.
header() {
    echo "# $*"
    echo "# $started_at, git $(git -C "$root" rev-parse --short HEAD 2>/dev/null || echo '?'), machine $(machine_name)"
}

# The same for a Markdown summary: one sentence, so that it does not read as a heading.
md_header() {
    echo "Made by \`$*\`, started $started_at, git $(git -C "$root" rev-parse --short HEAD 2>/dev/null || echo '?'), machine $(machine_name)."
}

# shrink_png IN OUT: a copy of a picture with its colours quantised (pngquant, then optipng),
# where those are installed; a plain copy otherwise.
shrink_png() {
    if command -v pngquant >/dev/null 2>&1 &&
        pngquant --quality=70-95 --speed 1 --strip --force --output "$2" "$1" 2>/dev/null; then
        :
    else
        cp "$1" "$2"
    fi
    if command -v optipng >/dev/null 2>&1; then
        optipng -quiet -o5 -strip all "$2" || true
    fi
}

# write_summary PATH FUNCTION: runs FUNCTION, its output both printed and written to PATH; fails
# when FUNCTION stopped before its end (PATH then holds what it printed).
write_summary() {
    mark=$(mktemp)
    rm -f "$mark"
    { "$2"; : > "$mark"; } | tee "$1"
    if [ -e "$mark" ]; then
        rm -f "$mark"
        echo "written: $1" >&2
    else
        echo "$(basename "$0"): stopped before its end; $1 holds what it printed" >&2
        return 1
    fi
}
