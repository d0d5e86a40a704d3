#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Turns a downloaded block list (hosts file, plain or wildcard domain list, simple ad-block
// lines) into clean host names.
namespace tolva::BlocklistParser {

// The accepted names, normalised (lower case, no trailing dots), in input order; duplicates
// stay. Lines that are comments, addresses other than the usual sink addresses, ad-block rules
// with options, or that leave no valid name are dropped silently.
std::vector<std::string> parse(std::string_view text);

// The same names, one at a time, without keeping them: what building a hash set straight from
// a large list needs. The view is valid only during the call.
void forEachName(std::string_view text, const std::function<void(std::string_view)>& visit);

// A name a list may hold: ASCII a-z, 0-9, "-", "_" and "." only, at least one inner dot, no
// empty label, at most 253 bytes, and not one of the loopback names hosts files carry.
bool isValidListName(std::string_view name);

}  // namespace tolva::BlocklistParser
