#include "console/console.hpp"
#include "platform/platform.hpp"

KeyResult WaitForKey() {
    // Keys pressed earlier in the run are dropped: only a key pressed from now on ends the wait.
    FlushKeyInput();
    std::int32_t code = ReadKeyCode();
    if (code == 0 || code == 0xE0) return KeyResult{ReadKeyCode(), 1};
    return KeyResult{code, 0};
}
