#include "console/console.hpp"
#include "platform/platform.hpp"

std::int32_t PrintText(const char* text) {
    // One write per text, no buffering: the text has reached standard output on return.
    return OutputWrite(text, TextLength(text));
}
