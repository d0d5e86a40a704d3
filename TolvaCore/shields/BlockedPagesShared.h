#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "AppGroupContainer.h"
#include "shields/BlockedPagesFile.h"

// The blocked-pages file that the application writes into the shared container and the URL
// filter and browser extension read, with the list operations and what the URL filter derives
// from the list.
namespace tolva::BlockedPagesShared {

inline constexpr std::string_view appGroup = "BRN4T0LVA2.com.brenmoor.tolva";
inline constexpr std::string_view fileName = "blocked-pages.json";
// The largest file read: far above any list a person keeps (some 100,000 pages), and a bound on
// what a file planted in the shared folder can make a reader take in.
inline constexpr std::size_t fileLimit = 16 * 1024 * 1024;
// A key no real page can have (the top-level domain "invalid" is reserved), for a URL filter that
// must be given at least one entry.
inline constexpr std::string_view placeholderKey = "blocked-pages.invalid/placeholder";

// Why a stored list could not be read. The file is then left as it is, so that a later save does
// not replace the user's pages with an empty list.
struct ReadError {
    enum class Kind {
        unreadable,   // the file exists but could not be read
        undecodable,  // its bytes are not a blocked-pages list
    };
    Kind kind;
    std::string message;
};

// The file in `container`, or nothing when there is no shared container.
std::optional<std::filesystem::path> fileURL(const platform::AppGroupContainer& container);

// The stored list. No container or no file yet is the empty list of version 1; anything but a
// plain file of at most `fileLimit` bytes in its place (a link, a FIFO, a device) is unreadable,
// and is refused without waiting.
std::expected<BlockedPagesFile, ReadError> load(const platform::AppGroupContainer& container);
// The list that the bytes of a file hold.
std::expected<BlockedPagesFile, ReadError> decode(std::span<const std::uint8_t> bytes);
// The bytes of the file: compact JSON, keys sorted, "/" escaped, times in whole UTC seconds.
std::string encode(const BlockedPagesFile& file);
// Replaces the file in one step (a reader sees the old list or the new one). Fails without
// writing when there is no container, or when its folder cannot be made or the file written.
std::expected<void, std::error_code> save(const BlockedPagesFile& file, const platform::AppGroupContainer& container);

// Appends the page that `typed` names and gives its key; nothing, with `file` untouched, when the
// text names no page, names a whole site, or names a page already listed.
std::optional<std::string> add(std::string_view typed, Date added, BlockedPagesFile& file);
// Removes every page with the key of `typed`; true when one was removed.
bool remove(std::string_view typed, BlockedPagesFile& file);
// Whether any of `pages` covers the page that `typed` names.
bool isBlocked(std::string_view typed, std::span<const BlockedPage> pages);

// The URL filter's entries: each page's key and typed form, each also with "m." in front, sorted
// and without repeats. Host-only keys are left to rules and give none.
std::vector<std::string> matchList(std::span<const BlockedPage> pages);
// 32-bit FNV-1a of the entries joined by line feeds, its lowest bit set when any byte was hashed.
std::uint32_t signature(std::span<const std::string> entries);

}  // namespace tolva::BlockedPagesShared
