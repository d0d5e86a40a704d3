#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Host texts as the user types them and as every host comparison sees them.
namespace tolva::HostInput {

// The longest name DNS carries (255 octets on the wire, with its length bytes): no list of names
// can hold a longer one.
inline constexpr std::size_t maxNameLength = 253;

// The host a rule stores for typed text: trimmed, and taken out of anything that looks like a
// URL (it holds "/", "?" or "://"); from a URL, `registrable` reduces the host to its registrable
// domain by the public-suffix list (lower-cased; a name the list gives none for stays whole). Bare text is returned as
// typed (case and any ":port" kept); text that is no URL with a host comes back trimmed.
std::string host(std::string_view typed, bool registrable);

// Lower-cased (Unicode default mapping) with every trailing "." removed; nothing else changes.
// Rules, threat lists, shields, categories, brands and prompts all compare hosts in this form.
std::string normalizedHost(std::string_view host);
// The same without a copy when `host` is already plain lower-case ASCII without trailing dots
// (nearly every host on the hot paths); otherwise the normalised text is kept in `storage`.
std::string_view normalizedHost(std::string_view host, std::string& storage);

}  // namespace tolva::HostInput
