#pragma once

#include <optional>
#include <string>
#include <string_view>

// The key that names one blocked web page: the lower-case host without "www.", "m." or
// "mobile.", then the lower-case percent-encoded path without trailing "/". A video's watch page
// and its short link share one key.
namespace tolva::BlockedPageKey {

// The key of the page that a typed or pasted text names, or nothing when it names no page that
// can be blocked (blank, a space inside, not http or https, a host without a dot, non-ASCII).
std::optional<std::string> make(std::string_view typed);

// A key cut at its first "/" or "?": the host, and the rest starting with that character (empty
// for a key that is a host alone).
struct Parts {
    std::string_view host;
    std::string_view rest;
};
Parts split(std::string_view key);

}  // namespace tolva::BlockedPageKey
