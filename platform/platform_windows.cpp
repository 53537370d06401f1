// The Windows side of the seam: the kernel32 and msvcrt calls themselves.
#include "platform/platform.hpp"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <conio.h>

std::int32_t OutputWrite(const char* text, std::int32_t length) {
    HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD written = 0;
    WriteFile(output, text, static_cast<DWORD>(length), &written, nullptr);
    return static_cast<std::int32_t>(written);
}

void FlushKeyInput() {
    FlushConsoleInputBuffer(GetStdHandle(STD_INPUT_HANDLE));
}

std::int32_t ReadKeyCode() {
    return _getch();
}

void PauseMilliseconds(std::uint32_t milliseconds) {
    Sleep(milliseconds);
}

void RaisePriority() {
    SetPriorityClass(GetCurrentProcess(), HIGH_PRIORITY_CLASS);
}

void RestorePriority() {
    SetPriorityClass(GetCurrentProcess(), NORMAL_PRIORITY_CLASS);
}

void StartConsole() {
    // A Windows console does not show keys that no one has read: nothing to switch off.
}

void EndProcess(std::int32_t code) {
    ExitProcess(static_cast<UINT>(code));
}
