#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Date.h"
#include "foundation/Hashing.h"

namespace tolva {

// One web page the user blocked.
struct BlockedPage {
    std::string key;  // the page key (BlockedPageKey), unique within a file
    Date added;
    // The key's host and the path as typed, letter case kept; only when that differs from `key`.
    std::optional<std::string> asWritten;

    friend bool operator==(const BlockedPage&, const BlockedPage&) = default;
};

// The stored list of blocked pages, in the order they were added.
struct BlockedPagesFile {
    std::int64_t version = 1;
    std::vector<BlockedPage> pages;

    friend bool operator==(const BlockedPagesFile&, const BlockedPagesFile&) = default;
};

}  // namespace tolva

template <>
struct std::hash<tolva::BlockedPage> {
    std::size_t operator()(const tolva::BlockedPage& page) const noexcept {
        return tolva::hashValues(page.key, page.added, page.asWritten);
    }
};
