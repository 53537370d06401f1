#!/bin/sh
# Every placed copy that the comparison times is the list's machine code, only standing
# elsewhere: each function of the copy's object (the routine, the helpers it did not inline,
# their cold parts) against the same function of the list's object, instruction for instruction.
# Left out of the comparison: what placement alone changes (addresses, the padding before each
# entry and the alignment padding inside, which instruction a branch names by offset, a jump's
# short or long encoding), the copy's rename of its routine, a baseline's namespace, and the
# start-up code that runs a file's registrations. A copy compiled with defines of its own (a
# variant) differs on purpose and is not listed.
# Usage: check_placed_code.sh OBJDUMP MANIFEST, the manifest being the build's placed_code.txt
# (compare/CMakeLists.txt): "copy<TAB>id<TAB>copy source<TAB>list source<TAB>symbol<TAB>renamed"
# lines and "object<TAB>path" lines. Exits 1 naming the first instruction that differs.
set -eu
objdump=$1
manifest=$2
tab=$(printf '\t')
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Each copy with its object and the list's: the object of a source is the one named after the
# file whose path ends in the most of the source's own path (CMake keeps it under the target's
# folder, ".." made "__").
awk -F "$tab" '
function strip(path) { gsub(/\/\.\//, "/", path); sub(/\.(o|obj)$/, "", path); return path }
function object_of(source,    best, score, i, n, a, m, b, k, s) {
    best = ""; score = -1
    n = split(source, a, "/")
    for (i = 1; i <= objects; i++) {
        m = split(strip(object[i]), b, "/")
        if (b[m] != a[n]) continue
        for (s = 0; s < n && s < m && a[n - s] == b[m - s]; s++) {}
        if (s > score) { score = s; best = object[i] }
    }
    return best
}
$1 == "object" { object[++objects] = $2 }
$1 == "copy" { copies[++count] = $0 }
END {
    for (k = 1; k <= count; k++) {
        split(copies[k], f, "\t")
        print f[2] "\t" object_of(f[3]) "\t" object_of(f[4]) "\t" f[5] "\t" f[6]
    }
}' "$manifest" > "$work/copies"

# One object's functions, one instruction a line: "function<TAB>n<TAB>instruction".
listing() { # object renamed symbol
    "$objdump" -d -r -C -w --no-show-raw-insn "$1" | awk -F "$tab" -v renamed="$2" -v symbol="$3" '
function clean(text) {
    if (renamed != "") gsub(renamed, symbol, text)
    gsub(/instrbench_baseline_[A-Za-z0-9_]+::/, "", text)
    gsub(/[ ]+/, " ", text)
    sub(/ $/, "", text)
    return text
}
function padding(text) {
    return text ~ /^((data16|cs|ds) )*nop/ || text ~ /^xchg +%ax,%ax$/ ||
           text ~ /^lea +0x0\(%e?[sd]i(,%eiz,1)?\),%e?[sd]i$/ || text == "..."
}
function number(hex,    i, value) {
    value = 0
    for (i = 1; i <= length(hex); i++) value = value * 16 + index("0123456789abcdef", substr(hex, i, 1)) - 1
    return value
}
function flush(    i, j, out, key, kept, renumbered) {
    for (i in pending) at[pending[i]] = n + 1
    delete pending
    if (name != "" && !skip) {
        key = clean(name)
        seen[key]++
        if (seen[key] > 1) key = key " #" seen[key]
        # A jump over padding to the instruction after it, or to the next function, is padding
        # too (the assembler makes one of a long stretch).
        kept = 0
        for (i = 1; i <= n + 1; i++) {
            if (i <= n && padded[i] && insn[i] ~ /^jmp/ &&
                ((target[i] != "" && at[target[i]] == i + 1) || (i == n && jumpto[i] == next_start)))
                dropped[i] = 1
            else
                kept++
            renumbered[i] = kept + (i in dropped)
        }
        j = 0
        for (i = 1; i <= n; i++) {
            if (i in dropped) continue
            out = insn[i]
            # A target inside no instruction (bytes that are data, such as the signature
            # clang -fsanitize=function puts before the entry) is named by its distance.
            if (target[i] != "")
                out = out " @" (target[i] in at ? renumbered[at[target[i]]] \
                                                : "+" (number(target[i]) - number(from[i])))
            print key "\t" ++j "\t" out
        }
    }
    delete insn; delete target; delete from; delete jumpto; delete at; delete padded; delete dropped
    n = 0
}
/^[0-9a-f]+ <.*>:$/ {
    next_start = $0
    sub(/ .*/, "", next_start)
    sub(/^0+/, "", next_start)
    flush()
    name = $0
    sub(/^[0-9a-f]+ </, "", name)
    sub(/>:$/, "", name)
    # The padding before a section'"'"'s first entry, and the start-up code.
    skip = name ~ /-0x[0-9a-f]+$/ || name ~ /^_GLOBAL__(sub_)?I_/ ||
           name ~ /__static_initialization_and_destruction/ || name ~ /^__cxx_global_var_init/ ||
           name ~ /(Routine|Placed[A-Za-z0-9_]*)Registration::/
    next
}
/^ *[0-9a-f]+:/ {
    address = $1
    sub(/^ */, "", address)
    sub(/:$/, "", address)
    text = $2
    relocation = ""
    if (NF >= 4 && $3 ~ /^[0-9a-f]+: R_/) {
        relocation = $3 " " $4
        sub(/^[0-9a-f]+: /, "", relocation)
    }
    # The comment objdump adds, after spaces; a "#" inside a name stays: "{lambda(char const*)#3}",
    # a lambda that a build without inlining keeps as a function of its own.
    sub(/ +#.*$/, "", text)
    if (padding(text)) {
        pending[address] = address
        padded[n] = 1
        next
    }
    n++
    for (i in pending) at[pending[i]] = n
    delete pending
    at[address] = n
    target[n] = ""
    # A direct branch or call: inside the function it names an instruction, elsewhere a symbol.
    if (match(text, / [0-9a-f]+ <.*>$/)) {
        operand = substr(text, RSTART + 1)
        text = substr(text, 1, RSTART - 1)
        hex = operand
        sub(/ .*/, "", hex)
        jumpto[n] = hex
        called = operand
        sub(/^[0-9a-f]+ </, "", called)
        sub(/>$/, "", called)
        offset = called
        base = called
        sub(/\+0x[0-9a-f]+$/, "", base)
        if (relocation == "") {
            if (base == name) {
                target[n] = hex
                from[n] = address
            }
            else text = text " <" called ">"
        }
    }
    if (relocation != "") {
        # A place in a code section moves with the padding; the section itself does not.
        if (relocation ~ / \.text[.a-z]*[-+]0x[0-9a-f]+$/) sub(/[-+]0x[0-9a-f]+$/, "", relocation)
        text = text " [" relocation "]"
    }
    insn[n] = clean(text)
    next
}
END {
    next_start = ""
    flush()
}' | LC_ALL=C sort -t "$tab" -k1,1 -k2,2n
}

status=0
checked=0
while IFS="$tab" read -r id copy list symbol renamed; do
    if [ -z "$copy" ] || [ -z "$list" ]; then
        echo "$id: no object found for the copy ('$copy') or for the list's routine ('$list')"
        status=1
        continue
    fi
    listing "$list" "" "" > "$work/list"
    listing "$copy" "$renamed" "$symbol" > "$work/copy"
    if [ ! -s "$work/list" ]; then
        echo "$id: the list's object $list holds no function"
        status=1
        continue
    fi
    if ! awk -F "$tab" -v id="$id" -v copy="$copy" -v list="$list" '
        NR == FNR { a[FNR] = $0; an = FNR; next }
        { b[FNR] = $0; bn = FNR }
        END {
            for (i = 1; i <= an || i <= bn; i++) {
                if (a[i] == b[i]) continue
                split(a[i], x, "\t"); split(b[i], y, "\t")
                printf "%s: the copy is not the list'"'"'s code\n  copy %s\n  list %s\n", id, copy, list
                if (i > bn || (i <= an && x[1] < y[1]))
                    printf "  %s, instruction %s: the list has \"%s\", the copy nothing\n", x[1], x[2], x[3]
                else if (i > an || y[1] < x[1])
                    printf "  %s, instruction %s: the copy has \"%s\", the list nothing\n", y[1], y[2], y[3]
                else
                    printf "  %s, instruction %s: the list has \"%s\", the copy \"%s\"\n", x[1], x[2], x[3], y[3]
                exit 1
            }
            functions = 0
            for (i = 1; i <= an; i++) { split(a[i], x, "\t"); if (x[1] != last) functions++; last = x[1] }
            printf "%s: the list'"'"'s code, %d function%s, %d instructions\n", id, functions,
                   functions == 1 ? "" : "s", an
        }' "$work/list" "$work/copy"; then
        status=1
    fi
    checked=$((checked + 1))
done < "$work/copies"
if [ "$checked" -eq 0 ]; then
    echo "no placed copy to compare in $manifest"
    exit 1
fi
exit $status
