#include "console/machine.hpp"

#include <cstring>

std::uint32_t ProcessorFamily(std::uint32_t leaf1Eax) {
    const std::uint32_t base = leaf1Eax >> 8 & 0xF;
    return base == 0xF ? base + (leaf1Eax >> 20 & 0xFF) : base;
}

std::uint32_t ProcessorModel(std::uint32_t leaf1Eax) {
    const std::uint32_t base = leaf1Eax >> 8 & 0xF;
    const std::uint32_t model = leaf1Eax >> 4 & 0xF;
    return base == 0x6 || base == 0xF ? (leaf1Eax >> 16 & 0xF) << 4 | model : model;
}

VectorExtensions ProcessorExtensions(const ProcessorWords& words) {
    const std::uint32_t leaf7 = words.maxLeaf >= 7 ? words.leaf7Ebx : 0;
    auto bit = [](std::uint32_t word, int n) { return (word >> n & 1u) != 0; };
    return {bit(words.leaf1Edx, 26), bit(words.leaf1Ecx, 20), bit(words.leaf1Ecx, 28),
            bit(leaf7, 5),           bit(leaf7, 16),          bit(leaf7, 30),
            bit(leaf7, 31)};
}

VectorExtensions EnabledExtensions(const ProcessorWords& words) {
    VectorExtensions on = ProcessorExtensions(words);
    // SSE state is the system's from the start on every x86-64 system and on every 32-bit one
    // that runs SSE2 code at all; no user-mode read shows it (CR4.OSFXSR), so it is not asked.
    const bool avxState = (words.registerState & 0x6) == 0x6;
    const bool avx512State = (words.registerState & 0xE6) == 0xE6;
    on.avx = on.avx && avxState;
    on.avx2 = on.avx2 && avxState;
    on.avx512f = on.avx512f && avx512State;
    on.avx512bw = on.avx512bw && avx512State;
    on.avx512vl = on.avx512vl && avx512State;
    return on;
}

namespace {

// Each extension with its name, in the order they are listed.
struct NamedExtension {
    bool VectorExtensions::*flag;
    const char* name;
};
constexpr NamedExtension Named[] = {
    {&VectorExtensions::sse2, "sse2"},         {&VectorExtensions::sse42, "sse4.2"},
    {&VectorExtensions::avx, "avx"},           {&VectorExtensions::avx2, "avx2"},
    {&VectorExtensions::avx512f, "avx512f"},   {&VectorExtensions::avx512bw, "avx512bw"},
    {&VectorExtensions::avx512vl, "avx512vl"},
};

std::string Names(const VectorExtensions& on, const VectorExtensions* except) {
    std::string text;
    for (const NamedExtension& e : Named) {
        if (!(on.*e.flag) || (except && except->*e.flag)) continue;
        if (!text.empty()) text += ' ';
        text += e.name;
    }
    return text;
}

} // namespace

std::string ExtensionNames(const VectorExtensions& on) {
    const std::string names = Names(on, nullptr);
    return names.empty() ? "none" : names;
}

std::string WidestExtension(const VectorExtensions& on) {
    if (on.avx512f && on.avx512bw && on.avx512vl) return "avx512";
    if (on.avx2) return "avx2";
    if (on.avx) return "avx";
    if (on.sse42) return "sse4.2";
    if (on.sse2) return "sse2";
    return "none";
}

std::string ExtensionsText(const VectorExtensions& present, const VectorExtensions& enabled) {
    std::string text = ExtensionNames(enabled);
    const std::string off = Names(present, &enabled);
    if (!off.empty()) text += " (off in the system: " + off + ")";
    return text;
}

std::string UtcDateText(std::time_t when) {
    const std::tm* utc = std::gmtime(&when);
    if (utc == nullptr) return "unknown";
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", utc);
    return text;
}

std::vector<MachineField> MachineFields(const MachineFacts& facts) {
    const VectorExtensions present = ProcessorExtensions(facts.words);
    return {
        {"date_utc", UtcDateText(facts.when)},
        {"processor", facts.brand},
        {"processor_family", std::to_string(ProcessorFamily(facts.words.leaf1Eax))},
        {"processor_model", std::to_string(ProcessorModel(facts.words.leaf1Eax))},
        {"vector_extensions", ExtensionsText(present, EnabledExtensions(facts.words))},
        {"compiler", facts.build.compiler},
        {"build_type", facts.build.buildType},
        {"flags", facts.build.flags},
        {"revision", facts.build.revision},
        {"c_library", facts.cLibrary},
    };
}

MachineFacts ReadMachineFacts() {
    MachineFacts facts{};
    facts.when = std::time(nullptr);
    char field[49] = {}; // the 48-byte brand field and a zero behind it
    for (std::uint32_t k = 0; k < 3; ++k) {
        const CpuidRegisters r = Cpuid(0x80000002u + k);
        std::memcpy(field + 16 * k, &r, 16); // EAX, EBX, ECX, EDX in that order
    }
    // As the banner shows it: the field up to its first zero, leading spaces dropped.
    const char* brand = field;
    while (*brand == ' ')
        ++brand;
    facts.brand = brand;
    facts.words.maxLeaf = Cpuid(0).eax;
    const CpuidRegisters leaf1 = Cpuid(1);
    facts.words.leaf1Eax = leaf1.eax;
    facts.words.leaf1Ecx = leaf1.ecx;
    facts.words.leaf1Edx = leaf1.edx;
    facts.words.leaf7Ebx = facts.words.maxLeaf >= 7 ? Cpuid(7).ebx : 0;
    facts.words.registerState = EnabledRegisterState();
    facts.build = ThisBuild();
    facts.cLibrary = CLibraryText();
    return facts;
}
