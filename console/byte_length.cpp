#include "console/console.hpp"

std::int32_t ByteLength(const char* text) {
    // Four bytes per pass, each tested on its own; nothing past the zero is read.
    std::int32_t i = 0;
    for (;; i += 4) {
        if (text[i] == 0) return i;
        if (text[i + 1] == 0) return i + 1;
        if (text[i + 2] == 0) return i + 2;
        if (text[i + 3] == 0) return i + 3;
    }
}
