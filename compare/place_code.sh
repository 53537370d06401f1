#!/bin/sh
# The compiler launcher of the placed copies (compare/CMakeLists.txt): a compile that asks for
# -fpatchable-function-entry=N,N (N 0 included) is made without that flag, to assembly, and each
# function is put on a page of its own, N bytes past its start; then it is assembled.
# The padding stands where the flag would put it, but the code is the list's: under the flag
# GCC 12 makes the code it makes with -fno-ipa-ra (no use of what it knows of the registers a
# callee in the same file leaves alone), so InstrQV saved six registers and spilled two vectors
# around its call of RestAgrees, where the list's InstrQV saves one. Any other compile runs as
# it is.
# Usage: place_code.sh <compiler> <arguments...>
set -eu
offset=""
for arg do
    shift
    case $arg in
    -fpatchable-function-entry=*)
        offset=${arg#*=}
        offset=${offset%%,*}
        continue
        ;;
    esac
    set -- "$@" "$arg"
done
[ -n "$offset" ] || exec "$@"

# The object and the source, from CMake's "-o <object> -c <source>".
object=""
source=""
previous=""
for arg do
    case $previous in
    -o) object=$arg ;;
    -c) source=$arg ;;
    esac
    previous=$arg
done
if [ -z "$object" ] || [ -z "$source" ]; then
    echo "place_code.sh: no -o <object> and -c <source> in: $*" >&2
    exit 1
fi
assembly=$object.s
placed=$object.placed.s
trap 'rm -f "$assembly" "$placed"' EXIT

# 1. The same compile, to assembly (its dependency file as it would be).
previous=""
for arg do
    shift
    case $previous in
    -o) arg=$assembly ;;
    esac
    [ "$arg" = "-c" ] && arg=-S
    previous=$arg
    set -- "$@" "$arg"
done
"$@"

# 2. The padding, after a ".p2align 6" that aligns a function (ELF's "@function", COFF's
# ".type 32") and before the function's label; and the function on a page of its own first, so
# that the copies of two routines at one offset share the low twelve bits of their addresses,
# which index the processor's caches of decoded code and of branches. On a 64-byte line alone,
# two identical copies of InstrQV at offset 0 of one build read 0.985 of each other, and a
# change's copy at offset 40 stood 2 % apart from its other offsets, in either direction.
awk -v offset="$offset" '
aligned && /^[ \t]*\./ {
    if ($0 ~ /@function/ || $0 ~ /\.type[ \t]+32;/) function_ = 1
    print
    next
}
aligned && function_ && /^[^ \t.#][^:]*:/ { printf "\t.p2align 12\n\t.skip %d, 0x90\n", offset }
{ aligned = 0; function_ = 0 }
/^[ \t]*\.p2align[ \t]+6([ \t]*(,|#).*)?$/ { aligned = 1 }
{ print }
' "$assembly" > "$placed"

# 3. Assembled with the compile's own target flags; no dependency file, no debug options (the
# assembly holds its debug information already).
next=""
for arg do
    shift
    case $next in
    drop)
        next=""
        continue
        ;;
    object) arg=$object ;;
    source) arg=$placed ;;
    esac
    if [ -z "$next" ]; then
        case $arg in
        -MD | -MMD | -MP | -g*) continue ;;
        -MF | -MT | -MQ)
            next=drop
            continue
            ;;
        -o) next=object ;;
        -S)
            arg=-c
            next=source
            ;;
        esac
    else
        next=""
    fi
    set -- "$@" "$arg"
done
"$@"
