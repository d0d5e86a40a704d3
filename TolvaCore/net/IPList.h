#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The user's IP-blocklist text: one address or range per line, "#" starts a comment.
namespace tolva::IPList {

// The canonical text of one address or range: "10.0.0.5/24" gives "10.0.0.0/24", a full-width
// range gives the bare address. Nothing when it is neither.
std::optional<std::string> canonicalEntry(std::string_view entry);

struct Parsed {
    std::vector<std::string> accepted;  // canonical entries, in input order
    std::vector<std::string> rejected;  // trimmed texts that are neither, in input order
};
Parsed parse(std::string_view text);

}  // namespace tolva::IPList
