#!/bin/sh
# Where a process's image, stack and heap land, three processes one after the other: a small C
# program built with MinGW-w64 and run under wine, and the same built for 32-bit Linux. Under
# wine every process of the Windows build gets the same addresses (so the comparison's
# processes repeat one layout there), natively each its own.
# Usage: tools/measure/process_layout.sh   ($WINEPREFIX as for the other wine runs)
set -eu
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat > "$work/layout.c" <<'C'
#include <stdio.h>
#include <stdlib.h>
int global = 1;
int main(void) {
    int local = 0;
    void* block = malloc(100);
    printf("image %p stack %p heap %p\n", (void*)&global, (void*)&local, block);
    free(block);
    return local;
}
C
i686-w64-mingw32-gcc -O2 "$work/layout.c" -o "$work/layout.exe"
gcc -O2 -m32 "$work/layout.c" -o "$work/layout32"
for process in 1 2 3; do
    echo "wine $process:   $(WINEDEBUG=-all wine "$work/layout.exe" | tr -d '\r')"
done
for process in 1 2 3; do
    echo "native $process: $("$work/layout32")"
done
