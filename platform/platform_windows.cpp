// The Windows side of the seam: the kernel32 and msvcrt calls themselves (CreateProcess and a
// pipe for a child process).
#include "platform/platform.hpp"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <conio.h>

#include <cstdio>
#include <cstdlib>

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

namespace {

DWORD_PTR AllowedProcessors() {
    DWORD_PTR process = 0, system = 0;
    if (!GetProcessAffinityMask(GetCurrentProcess(), &process, &system)) return 0;
    return process;
}

} // namespace

std::int32_t ProcessorCount() {
    std::int32_t count = 0;
    for (DWORD_PTR mask = AllowedProcessors(); mask != 0; mask &= mask - 1)
        ++count;
    return count > 0 ? count : 1;
}

bool RunOnProcessor(std::int32_t index) {
    std::int32_t seen = 0;
    for (DWORD_PTR mask = AllowedProcessors(); mask != 0; mask &= mask - 1) {
        if (seen++ != index) continue;
        const DWORD_PTR lowest = mask & (~mask + 1);
        return SetThreadAffinityMask(GetCurrentThread(), lowest) != 0;
    }
    return false;
}

void RunOnAnyProcessor() {
    if (const DWORD_PTR allowed = AllowedProcessors())
        SetThreadAffinityMask(GetCurrentThread(), allowed);
}

void StartConsole() {
    // A Windows console does not show keys that no one has read: nothing to switch off.
}

void EndProcess(std::int32_t code) {
    ExitProcess(static_cast<UINT>(code));
}

bool ErrorIsTerminal() {
    // A console handle has a console mode; a file, a pipe or NUL has none.
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

std::string ProgramPath() {
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return std::string();
    return std::string(path, length);
}

namespace {

// One argument as the C runtime's parser reads it back: quoted, with the backslashes before a
// quote (and before the closing quote) doubled.
void AppendQuoted(std::string& line, const char* argument) {
    line += '"';
    std::size_t backslashes = 0;
    for (const char* p = argument; *p != '\0'; ++p) {
        if (*p == '\\') {
            ++backslashes;
            continue;
        }
        if (*p == '"')
            line.append(2 * backslashes + 1, '\\');
        else
            line.append(backslashes, '\\');
        backslashes = 0;
        line += *p;
    }
    line.append(2 * backslashes, '\\');
    line += '"';
}

} // namespace

std::int32_t RunChild(const char* const* arguments, std::string& output) {
    std::string line;
    for (const char* const* a = arguments; *a != nullptr; ++a) {
        if (a != arguments) line += ' ';
        AppendQuoted(line, *a);
    }
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE readEnd = nullptr, writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0)) return -1;
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0); // only the write end goes across
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = writeEnd;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process{};
    const BOOL started = CreateProcessA(arguments[0], line.data(), nullptr, nullptr, TRUE, 0,
                                        nullptr, nullptr, &startup, &process);
    CloseHandle(writeEnd);
    if (!started) {
        CloseHandle(readEnd);
        return -1;
    }
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(readEnd, buffer, sizeof buffer, &got, nullptr) && got > 0)
        output.append(buffer, got);
    CloseHandle(readEnd);
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    const BOOL known = GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    return known ? static_cast<std::int32_t>(code) : -1;
}

std::string CLibraryText() {
    // The library's DLL reports no version to a program; what the headers built against say.
#if defined(_UCRT)
    return "ucrt";
#elif defined(__MSVCRT_VERSION__)
    char text[64];
    std::snprintf(text, sizeof text, "msvcrt, __MSVCRT_VERSION__ 0x%X",
                  static_cast<unsigned>(__MSVCRT_VERSION__));
    return text;
#elif defined(_MSC_VER)
    char text[64];
    std::snprintf(text, sizeof text, "the MSVC runtime, _MSC_VER %d", _MSC_VER);
    return text;
#else
    return "msvcrt";
#endif
}

bool CLibraryActiveExtensions(VectorExtensions&) {
    return false; // msvcrt has one build of its searches and no switch for them
}

bool SetEnvironment(const char* name, const char* value) {
    // Through the C runtime, so its getenv and the children it starts see the value too.
    const std::string setting = std::string(name) + "=" + value;
    return _putenv(setting.c_str()) == 0;
}

void StartAgain(char* const*) {}
