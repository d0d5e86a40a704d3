/*
 * Looks a header up by linear search; the returned view lasts only while that header's string is
 * unchanged.
 */
#include "http/HTTPClientRequest.h"

#include "foundation/Text.h"

namespace tolva {

std::optional<std::string_view> HTTPClientRequest::header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        if (text::equalsIgnoringASCIICase(key, name)) return value;
    }
    return std::nullopt;
}

}  // namespace tolva
