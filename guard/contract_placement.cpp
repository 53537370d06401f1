#include "guard/contract_placement.hpp"

#include <algorithm>
#include <cstdio>

namespace {

// The contract with a head or a past-zero bound drawn in; the block bound is drawn in by
// PlacedAfterTextZero itself, since it is not a count of bytes from a fixed point.
ReadContract DrawnIn(ReadContract contract, const Shrink& shrink) {
    switch (shrink.bound) {
    case Bound::TextHead:
        contract.textHead -= shrink.bytes;
        break;
    case Bound::PastTextZero:
        contract.pastTextZero -= shrink.bytes;
        break;
    case Bound::PatternHead:
        contract.patternHead -= shrink.bytes;
        break;
    case Bound::PastPatternZero:
        contract.pastPatternZero -= shrink.bytes;
        break;
    default:
        break;
    }
    return contract;
}

std::string Front(const std::function<std::string(std::size_t)>& front) {
    return front ? front(16) : std::string(16, '\0');
}

} // namespace

std::size_t PlacedAfterTextZero(const ReadContract& contract, const Shrink& shrink,
                                const char* text, std::size_t length) {
    const ReadContract drawn = DrawnIn(contract, shrink);
    const std::size_t after = ReadableAfterTextZero(drawn, text, length);
    if (shrink.bound != Bound::TextBlock || contract.textBlock == 0) return after;
    // Where the block's end is the reach, it ends `bytes` sooner, but never before the others.
    ReadContract withoutBlock = drawn;
    withoutBlock.textBlock = 0;
    const std::size_t others = ReadableAfterTextZero(withoutBlock, text, length);
    const std::size_t bytes = static_cast<std::size_t>(shrink.bytes);
    return after > others ? std::max(others, after > bytes ? after - bytes : 0) : after;
}

std::size_t PlacedAfterPatternZero(const ReadContract& contract, const Shrink& shrink,
                                   std::size_t length) {
    return ReadableAfterPatternZero(DrawnIn(contract, shrink), length);
}

PlacedCall PlaceForContract(const ReadContract& contract, BoundedArena& textArena,
                            BoundedArena& patternArena, std::string_view text,
                            std::string_view pattern, const Placement& placement,
                            const std::function<std::string(std::size_t)>& behind,
                            const std::function<std::string(std::size_t)>& front) {
    const std::string zero(1, '\0');
    const std::string textFront = Front(front);
    if (contract.patternCopyAfterText) {
        // Text, zero, the gap, then the pattern's copy and its zero: the last readable byte.
        std::string run =
            std::string(text) + zero + behind(placement.gap) + std::string(pattern) + zero;
        if (placement.shrink.bound == Bound::PatternCopy)
            run.resize(run.size() - std::min(run.size(), std::size_t(placement.shrink.bytes)));
        const char* placed =
            textArena.Place(run, placement.textAlignment, placement.anchor, textFront);
        return {placed, placed + text.size() + 1 + placement.gap};
    }
    // How far the contract reaches past the zero depends on the text's address: place it bare
    // to learn one, then with the bytes the contract lets the routine read there. Against the
    // back page a longer run starts earlier, and a block wider than 16 bytes (or the 16 bytes
    // from the start) may then end elsewhere: placed again until the reach stays the same.
    const char* placed =
        textArena.Place(std::string(text) + zero, placement.textAlignment, placement.anchor);
    std::size_t after = PlacedAfterTextZero(contract, placement.shrink, placed, text.size());
    for (int round = 0;; ++round) {
        placed = textArena.Place(std::string(text) + zero + behind(after), placement.textAlignment,
                                 placement.anchor, textFront);
        const std::size_t reach =
            PlacedAfterTextZero(contract, placement.shrink, placed, text.size());
        if (reach == after || round == 4) break;
        after = reach;
    }
    const std::string patternRun =
        std::string(pattern) + zero +
        behind(PlacedAfterPatternZero(contract, placement.shrink, pattern.size()));
    return {placed, patternArena.Place(patternRun, placement.patternAlignment, placement.anchor,
                                       Front(front))};
}

PlacedCall PlaceForContract(const ReadContract& contract, BoundedArena& textArena,
                            BoundedArena& patternArena, std::string_view text,
                            std::string_view pattern, std::size_t textAlignment,
                            std::size_t patternAlignment, std::size_t gap,
                            const std::function<std::string(std::size_t)>& behind) {
    Placement placement;
    placement.textAlignment = textAlignment;
    placement.patternAlignment = patternAlignment;
    placement.gap = gap;
    return PlaceForContract(contract, textArena, patternArena, text, pattern, placement, behind);
}

std::string Hex(std::string_view bytes) {
    std::string out;
    char two[4];
    auto put = [&](std::string_view part) {
        for (unsigned char b : part) {
            std::snprintf(two, sizeof two, "%02x", b);
            out += two;
        }
    };
    if (bytes.size() <= 96) {
        put(bytes);
        return out.empty() ? "(empty)" : out;
    }
    put(bytes.substr(0, 32));
    out += " ... ";
    put(bytes.substr(bytes.size() - 32));
    return out;
}
