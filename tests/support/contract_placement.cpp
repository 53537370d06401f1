#include "tests/support/contract_placement.hpp"

PlacedCall PlaceForContract(const ReadContract& contract, BoundedArena& textArena,
                            BoundedArena& patternArena, std::string_view text,
                            std::string_view pattern, std::size_t textAlignment,
                            std::size_t patternAlignment, std::size_t gap,
                            const std::function<std::string(std::size_t)>& behind) {
    const std::string zero(1, '\0');
    if (contract.patternCopyAfterText) {
        // Text, zero, the gap, then the pattern's copy and its zero: the last readable byte.
        const std::string run =
            std::string(text) + zero + behind(gap) + std::string(pattern) + zero;
        const char* placed = textArena.Place(run, textAlignment);
        return {placed, placed + text.size() + 1 + gap};
    }
    // How far the contract reaches past the zero depends on the text's alignment only, which
    // stays the same however long the run: place it bare to learn the address, then with the
    // bytes the contract lets the routine read.
    const char* placed = textArena.Place(std::string(text) + zero, textAlignment);
    const std::size_t after = ReadableAfterTextZero(contract, placed, text.size());
    placed = textArena.Place(std::string(text) + zero + behind(after), textAlignment);
    const std::string patternRun =
        std::string(pattern) + zero + behind(ReadableAfterPatternZero(contract, pattern.size()));
    return {placed, patternArena.Place(patternRun, patternAlignment)};
}
