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
// `make` under the name the blocked-pages list uses when it checks what the user typed.
inline std::optional<std::string> normalize(std::string_view typed) { return make(typed); }

// The page as the user wrote it: the key's host followed by the typed path with its letter case
// kept, without trailing "/". Nothing when that equals the key, for a host-only key and for video
// keys.
std::optional<std::string> asWritten(std::string_view typed);

// A key cut at its first "/" or "?": the host, and the rest starting with that character (empty
// for a key that is a host alone).
struct Parts {
    std::string_view host;
    std::string_view rest;
};
Parts split(std::string_view key);
// A key that names a whole site: no path.
inline bool isHostOnly(std::string_view key) { return split(key).rest.empty(); }

// Whether the page or address that `typed` names falls under `pageKey`: the same host or one below
// it, and the same path or one below it (a host-only key covers the whole site).
bool matches(std::string_view typed, std::string_view pageKey);

}  // namespace tolva::BlockedPageKey
