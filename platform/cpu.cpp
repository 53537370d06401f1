// CPUID and RDTSC through the compiler's own intrinsics, the same source on Windows and Linux.
#include "platform/platform.hpp"

#if defined(_MSC_VER)
#include <intrin.h>
#else
#include <cpuid.h>
#include <x86intrin.h>
#endif

CpuidRegisters Cpuid(std::uint32_t leaf) {
    CpuidRegisters r{};
#if defined(_MSC_VER)
    int regs[4];
    __cpuidex(regs, static_cast<int>(leaf), 0);
    r.eax = static_cast<std::uint32_t>(regs[0]);
    r.ebx = static_cast<std::uint32_t>(regs[1]);
    r.ecx = static_cast<std::uint32_t>(regs[2]);
    r.edx = static_cast<std::uint32_t>(regs[3]);
#else
    unsigned a, b, c, d;
    __cpuid_count(leaf, 0, a, b, c, d);
    r.eax = a;
    r.ebx = b;
    r.ecx = c;
    r.edx = d;
#endif
    return r;
}

void Serialise() {
    // The registers are stored to a volatile so the instruction cannot be dropped as dead.
    volatile std::uint32_t sink = Cpuid(0).eax;
    (void)sink;
}

std::uint64_t ReadTimeStamp() {
    return __rdtsc();
}

std::uint64_t EnabledRegisterState() {
    // XGETBV faults where the system has not set CR4.OSXSAVE, which CPUID.1:ECX bit 27 reports.
    if ((Cpuid(1).ecx >> 27 & 1u) == 0) return 0;
#if defined(_MSC_VER)
    return _xgetbv(0);
#else
    // By its encoding, so no target flag (-mxsave) is needed for the intrinsic.
    std::uint32_t low, high;
    __asm__ volatile(".byte 0x0f, 0x01, 0xd0" : "=a"(low), "=d"(high) : "c"(0));
    return (static_cast<std::uint64_t>(high) << 32) | low;
#endif
}
