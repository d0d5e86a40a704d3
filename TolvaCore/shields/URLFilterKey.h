#pragma once

#include <optional>
#include <string>
#include <string_view>

// The key under which a blocked page is stored and looked up: its host and path only.
namespace tolva::URLFilterKey {

// "HTTPS://www.Example.com/News/" gives "example.com/news": lower case, one leading "www."
// dropped, trailing slashes removed; scheme, user, port, query and fragment never count. A text
// without a scheme is read as https. Nothing for a blank text, a text with a space, a host
// without a dot or with non-ASCII characters, or anything that is not a URL.
std::optional<std::string> key(std::string_view typed);

}  // namespace tolva::URLFilterKey
