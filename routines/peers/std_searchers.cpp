// The C++ library's searches, peers in the routine list: std::string_view::find, and the
// Boyer-Moore-Horspool and Boyer-Moore searchers, each built per call and built once per pattern
// (the latter through the entry's prepare and release).
#include "routines/routines.hpp"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string_view>

namespace {

std::int32_t CallStringViewFind(const SearchCall& c) {
    // The view of the text is made from the pointer alone, so its constructor looks for the zero
    // in each call; the pattern's view takes the given length. An empty pattern is found at offset
    // 0 and gives 1.
    const std::size_t found = std::string_view(c.text).find(
        std::string_view(c.pattern, static_cast<std::size_t>(c.patternLength)));
    return found == std::string_view::npos ? 0 : static_cast<std::int32_t>(found) + 1;
}

// The common end of the four searcher entries: they differ in where `searcher` comes from.
// std::search returns `end` for no match, and a match of a pattern with at least one byte cannot
// start there. Pattern "ca" in "abcabc" is found at offset 2 and gives 3.
template <typename Searcher>
std::int32_t SearchWith(const SearchCall& c, const Searcher& searcher) {
    const char* end = c.text + std::strlen(c.text);
    const char* found = std::search(c.text, end, searcher);
    // An empty pattern is found at the text's start, which is its end when the text is empty.
    if (found == end && c.patternLength > 0) return 0;
    return static_cast<std::int32_t>(found - c.text) + 1;
}

template <typename Searcher> std::int32_t CallSearcherPerCall(const SearchCall& c) {
    // The temporary searcher lives until SearchWith has returned; building its tables is part of
    // each call.
    return SearchWith(c, Searcher(c.pattern, c.pattern + c.patternLength));
}

// The cast is unchecked: c.prepared must come from PrepareSearcher with the same Searcher and must
// not be null. ContinuedCall and PreparedCalls see to this by calling the entry's prepare when the
// call has nothing prepared.
template <typename Searcher> std::int32_t CallSearcherOnce(const SearchCall& c) {
    return SearchWith(c, *static_cast<const Searcher*>(c.prepared));
}

// The searcher keeps the two pointers and does not copy the pattern, so the pattern's bytes must
// stay in place and unchanged until the last search with it. The caller owns the result and gives
// it back through ReleaseSearcher.
template <typename Searcher> const void* PrepareSearcher(const char* pattern, std::int32_t n) {
    return new Searcher(pattern, pattern + n);
}

template <typename Searcher> void ReleaseSearcher(const void* prepared) {
    // Needs the type that PrepareSearcher made, since a void pointer does not tell which
    // destructor frees the tables.
    delete static_cast<const Searcher*>(prepared);
}

using Horspool = std::boyer_moore_horspool_searcher<const char*>;
using BoyerMoore = std::boyer_moore_searcher<const char*>;

const PeerRegistration StringViewFind{PeerPlace::StringViewFind,
                                      {.name = "string_view_find",
                                       .search = CallStringViewFind,
                                       .model = FirstMatch,
                                       .contract = ExactBoundsAnyPattern,
                                       .knownAnswers = FirstMatchAnswers()}};
// Has no prepare, so its search must not read c.prepared.
const PeerRegistration HorspoolPerCall{PeerPlace::HorspoolPerCall,
                                       {.name = "boyer_moore_horspool_searcher_per_call",
                                        .search = CallSearcherPerCall<Horspool>,
                                        .model = FirstMatch,
                                        .contract = ExactBoundsAnyPattern,
                                        .knownAnswers = FirstMatchAnswers()}};
// The search, prepare and release must name the same searcher type, as only a void pointer passes
// between them. EntryProblems refuses an entry with a prepare and no release.
const PeerRegistration HorspoolOnce{PeerPlace::HorspoolOnce,
                                    {.name = "boyer_moore_horspool_searcher_once",
                                     .search = CallSearcherOnce<Horspool>,
                                     .model = FirstMatch,
                                     .contract = ExactBoundsAnyPattern,
                                     .prepare = PrepareSearcher<Horspool>,
                                     .release = ReleaseSearcher<Horspool>,
                                     .knownAnswers = FirstMatchAnswers()}};
const PeerRegistration BoyerMoorePerCall{PeerPlace::BoyerMoorePerCall,
                                         {.name = "boyer_moore_searcher_per_call",
                                          .search = CallSearcherPerCall<BoyerMoore>,
                                          .model = FirstMatch,
                                          .contract = ExactBoundsAnyPattern,
                                          .knownAnswers = FirstMatchAnswers()}};
// The search reads the prepared searcher as const, so one searcher can serve repeated calls with
// its pattern.
const PeerRegistration BoyerMooreOnce{PeerPlace::BoyerMooreOnce,
                                      {.name = "boyer_moore_searcher_once",
                                       .search = CallSearcherOnce<BoyerMoore>,
                                       .model = FirstMatch,
                                       .contract = ExactBoundsAnyPattern,
                                       .prepare = PrepareSearcher<BoyerMoore>,
                                       .release = ReleaseSearcher<BoyerMoore>,
                                       .knownAnswers = FirstMatchAnswers()}};

} // namespace
