// The machine named: the date, the processor, the build and the C library, as the fields that
// the benchmark's and the comparison's JSON and table headers carry.
#pragma once

#include "platform/platform.hpp"

#include <cstdint>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

// The CPUID words and the register state that the processor's description is decoded from.
struct ProcessorWords {
    std::uint32_t maxLeaf;  // leaf 0's EAX: the highest standard leaf
    std::uint32_t leaf1Eax; // signature: stepping, model, family and their extensions
    std::uint32_t leaf1Ecx, leaf1Edx;
    std::uint32_t leaf7Ebx;      // leaf 7, sub-leaf 0; read as 0 when maxLeaf is below 7
    std::uint64_t registerState; // XCR0 (EnabledRegisterState), 0 when it cannot be read
};

// The family and the model as the vendors' manuals count them: the extended family is added to a
// base family of 15, and the extended model is put above the model's bits for families 6 and 15
// (AMD family 26 model 2: base 15 plus 11, model 2 with extended model 0).
std::uint32_t ProcessorFamily(std::uint32_t leaf1Eax);
std::uint32_t ProcessorModel(std::uint32_t leaf1Eax);

// The extensions whose CPUID bits the processor sets.
VectorExtensions ProcessorExtensions(const ProcessorWords& words);

// Those of them that can run: AVX and AVX2 need the system to save the SSE and AVX state (XCR0
// bits 1 and 2), the AVX-512 parts the opmask and upper ZMM state as well (bits 5 to 7).
VectorExtensions EnabledExtensions(const ProcessorWords& words);

// The names of the extensions that are on, in the order sse2 sse4.2 avx avx2 avx512f avx512bw
// avx512vl, a space between them; "none" when none is.
std::string ExtensionNames(const VectorExtensions& on);

// The widest of them: "avx512" (f, bw and vl all on), "avx2", "avx", "sse4.2", "sse2" or "none".
std::string WidestExtension(const VectorExtensions& on);

// ExtensionNames of the enabled ones, and after them, when the processor has an extension that
// the system leaves off, " (off in the system: " and their names ")".
std::string ExtensionsText(const VectorExtensions& present, const VectorExtensions& enabled);

// `when` as a UTC date and time, "2026-12-25T08:40:46Z".
std::string UtcDateText(std::time_t when);

// How this build was made: the compiler and its version, the build type, the flags the routines
// were compiled with (CMake's for the build type and the project's own), and the revision of
// the sources (the commit, and " + uncommitted changes" when the tree differed from it), taken
// when the build ran.
struct BuildFacts {
    std::string compiler, buildType, flags, revision;
};
BuildFacts ThisBuild();

struct MachineFacts {
    std::time_t when;
    std::string brand; // the brand text, leading spaces dropped
    ProcessorWords words;
    BuildFacts build;
    std::string cLibrary;
};

// A field of the description: its key (the same in the JSON and the header) and its text.
using MachineField = std::pair<std::string, std::string>;

// date_utc, processor, processor_family, processor_model, vector_extensions, compiler,
// build_type, flags, revision and c_library, in that order.
std::vector<MachineField> MachineFields(const MachineFacts& facts);

// The facts of this machine and build, now.
MachineFacts ReadMachineFacts();
