// hyperscan, a peer in the routine list where Debian's libhyperscan-dev is installed (64-bit
// x86 only): the pattern as a literal database compiled once per pattern, scanned in block mode
// over the text's strlen, stopping at the first match.
#include "routines/routines.hpp"

#include <hs.h>

#include <cstring>

namespace {

// A literal database compiled once, block mode, and its scratch space.
struct HyperscanPattern {
    hs_database_t* database = nullptr;
    hs_scratch_t* scratch = nullptr;
    std::int32_t length = 0;
};

const void* PrepareHyperscan(const char* pattern, std::int32_t n) {
    auto* prepared = new HyperscanPattern;
    prepared->length = n;
    hs_compile_error_t* error = nullptr;
    if (hs_compile_lit(pattern, HS_FLAG_SINGLEMATCH, static_cast<std::size_t>(n), HS_MODE_BLOCK,
                       nullptr, &prepared->database, &error) != HS_SUCCESS) {
        hs_free_compile_error(error);
        return prepared; // no database: every call then reports "not found", and the check fails
    }
    hs_alloc_scratch(prepared->database, &prepared->scratch);
    return prepared;
}

void ReleaseHyperscan(const void* prepared) {
    auto* p = static_cast<const HyperscanPattern*>(prepared);
    hs_free_scratch(p->scratch);
    hs_free_database(p->database);
    delete p;
}

// Matches arrive in the order of their end; for a literal the first to end starts first.
int StopAtFirst(unsigned, unsigned long long, unsigned long long to, unsigned, void* context) {
    *static_cast<unsigned long long*>(context) = to;
    return 1;
}

std::int32_t CallHyperscan(const SearchCall& c) {
    auto* p = static_cast<const HyperscanPattern*>(c.prepared);
    if (p->database == nullptr) return -1;
    unsigned long long end = 0;
    const hs_error_t status =
        hs_scan(p->database, c.text, static_cast<unsigned>(std::strlen(c.text)), 0, p->scratch,
                StopAtFirst, &end);
    if (status != HS_SCAN_TERMINATED) return status == HS_SUCCESS ? 0 : -1;
    return static_cast<std::int32_t>(end) - p->length + 1;
}

const PeerRegistration Hyperscan{PeerPlace::Hyperscan,
                                 {.name = "hyperscan",
                                  .search = CallHyperscan,
                                  .model = FirstMatch,
                                  .contract = {.maxPatternLength = 1024},
                                  .prepare = PrepareHyperscan,
                                  .release = ReleaseHyperscan,
                                  .knownAnswers = FirstMatchAnswers()}};

} // namespace
