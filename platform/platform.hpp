// The seam between the program and the machine it runs on.
//
// Everything above this header is portable C++. Below it, platform_windows.cpp calls the real
// kernel32 and msvcrt functions, platform_posix.cpp stands in for them on Linux, and cpu.cpp
// reads CPUID and the time-stamp counter through the compiler's intrinsics. No failure of any
// call here is reported: a text that cannot be written is lost, a refused priority change is
// ignored, and the run goes on. The two calls that start a program again (for the paired
// comparison's child processes) are the exception: they say when they fail.
#pragma once

#include <cstdint>
#include <string>

// Writes `length` bytes from `text` to standard output in one request, unbuffered and without
// line-end translation. Returns the count of bytes the write reported (0 when it failed).
std::int32_t OutputWrite(const char* text, std::int32_t length);

// Discards every key press waiting in the console input.
void FlushKeyInput();

// Waits for one key and returns its code, as _getch does: a key that arrives as two codes
// gives 0 or 0xE0 on one call and its second code on the next. On POSIX an escape sequence
// (arrow, function key) counts as such a key: 0xE0 first, then the sequence's last byte.
// On POSIX a UTF-8 character is one key, its continuation bytes read with its lead byte.
// Returns -1 at once when there is no key source (end of input, closed standard input); a
// non-blocking standard input still waits for its key.
std::int32_t ReadKeyCode();

// Gives up the processor for about `milliseconds`.
void PauseMilliseconds(std::uint32_t milliseconds);

// Raises the process to high priority for a measurement, and puts it back afterwards.
void RaisePriority();
void RestorePriority();

// The processors this process may run on, counted (at least 1), and a move of the calling thread
// onto the `index`-th of them, counted the same way; false when the system refused it.
// RunOnAnyProcessor lets the thread run on all of them again.
std::int32_t ProcessorCount();
bool RunOnProcessor(std::int32_t index);
void RunOnAnyProcessor();

// Readies the console for a run. On a POSIX terminal, echo goes off for the whole run, so keys
// typed meanwhile do not land in the report, and the terminal's own mode comes back on every way
// out: the normal end; every signal whose default action ends the process, unless it was
// ignored at start (then that signal's default action); and SIGTSTP, with our mode set again
// once the program runs on, whether or not a SIGCONT comes. Nothing on Windows, whose console
// shows no unread keys. Off a terminal, nothing.
void StartConsole();

// Whether standard error is a terminal (a console on Windows), where a line rewritten in place
// reads as progress; false when it is a file or a pipe, or cannot be told.
bool ErrorIsTerminal();

// Ends the process at once with `code`, after giving the terminal its own mode back; nothing is
// printed or released after it.
[[noreturn]] void EndProcess(std::int32_t code);

// The four registers of one CPUID leaf (sub-leaf 0), in the order EAX, EBX, ECX, EDX.
struct CpuidRegisters {
    std::uint32_t eax;
    std::uint32_t ebx;
    std::uint32_t ecx;
    std::uint32_t edx;
};

CpuidRegisters Cpuid(std::uint32_t leaf);

// CPUID with leaf 0 and nothing else: every earlier instruction has completed when it returns.
void Serialise();

// The 64-bit time-stamp counter (RDTSC).
std::uint64_t ReadTimeStamp();

// The register state the system saves for us (XCR0, read by XGETBV): bit 1 SSE, bit 2 AVX, bits
// 5 to 7 AVX-512. 0 when the processor does not let programs read it (CPUID.1:ECX bit 27 clear,
// so no AVX state is switched on either).
std::uint64_t EnabledRegisterState();

// The vector extensions a description of the machine names, each on or off.
struct VectorExtensions {
    bool sse2, sse42, avx, avx2, avx512f, avx512bw, avx512vl;
};

// The C library and its version as it reports itself ("glibc 2.36"), or as far as the build
// knows it ("msvcrt, __MSVCRT_VERSION__ 0x700").
std::string CLibraryText();

// The extensions the C library says its own routines may use (glibc's CPU_FEATURE_ACTIVE,
// after its tunables), in `active`; false when the library has no such account (msvcrt, a
// glibc before 2.33), `active` then untouched.
bool CLibraryActiveExtensions(VectorExtensions& active);

// Sets the environment variable `name` to `value`, for this process and the programs it starts;
// false when refused.
bool SetEnvironment(const char* name, const char* value);

// Replaces this process by its own program file (ProgramPath) started again with the
// null-terminated `arguments`, under the environment as it now is, so the C library reads that
// environment from the start. Returns only when it could not: on Windows always.
void StartAgain(char* const* arguments);

// The path of the running program's own file, for starting it again; empty when it cannot be
// found.
std::string ProgramPath();

// Starts `arguments[0]` with the null-terminated `arguments` as its argument list (on Windows
// each quoted into one command line), collects its standard output into `output` and waits for
// it to end; its standard error is ours. Returns its exit code, or -1 when it could not be
// started.
std::int32_t RunChild(const char* const* arguments, std::string& output);
