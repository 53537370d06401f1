#include "compare/placement.hpp"

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

namespace {

struct UserCopy {
    PlacedCopy copy;
    std::int32_t order;
};

// Filled at start-up, from whichever translation unit starts first: made on first use.
std::deque<UserCopy>& UserCopies() {
    static std::deque<UserCopy> copies;
    return copies;
}

std::deque<std::string>& Names() {
    static std::deque<std::string> names;
    return names;
}

} // namespace

void PlaceRegisteredEntry(const RoutineEntry& entry, const char* suffix, std::int32_t offset,
                          std::int32_t order) {
    if (entry.name == nullptr || entry.search == nullptr || entry.reset != nullptr) return;
    const char* name = entry.name;
    if (*suffix != '\0') name = Names().emplace_back(std::string(entry.name) + suffix).c_str();
    UserCopies().push_back(
        {{name, name, offset, entry.search, reinterpret_cast<std::uintptr_t>(entry.search)},
         order});
}

std::span<const PlacedCopy* const> PlacedCopies() {
    static const std::vector<const PlacedCopy*> copies = [] {
        std::vector<const PlacedCopy*> all(DeclaredCopies().begin(), DeclaredCopies().end());
        // Start-up runs the files' registrations in the linker's order; the offsets go in the
        // build's order, so that --placements=N takes the same ones for every routine.
        std::vector<const UserCopy*> user;
        for (const UserCopy& copy : UserCopies())
            user.push_back(&copy);
        std::stable_sort(user.begin(), user.end(),
                         [](const UserCopy* a, const UserCopy* b) { return a->order < b->order; });
        for (const UserCopy* copy : user)
            all.push_back(&copy->copy);
        return all;
    }();
    return copies;
}
