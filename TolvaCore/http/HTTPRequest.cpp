/*
 * Finds a header by scanning in order, ignoring ASCII case, and returns a copy of its value.
 */
#include "http/HTTPRequest.h"

#include "foundation/Text.h"

namespace tolva {

std::optional<std::string> HTTPRequest::header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        if (text::equalsIgnoringASCIICase(key, name)) return value;
    }
    return std::nullopt;
}

}  // namespace tolva
