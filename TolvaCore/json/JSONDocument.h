#pragma once

// JSON documents built and read by hand: the tolerant reading of outside documents (feeds,
// web-service answers) and the few values this program writes as documents. Include only from
// .cpp files that need a document: it pulls in the whole of nlohmann/json. Records never need it;
// their codings read and write text (json/FieldCoding.h).

#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "json/JSONCoding.h"

namespace tolva::JSON {

// The member `key` of `value` when `value` is an object that holds it; otherwise nullptr.
const Value* member(const Value& value, std::string_view key);
// The member `key` when it is a text; otherwise nothing.
std::optional<std::string> stringMember(const Value& value, std::string_view key);
// An array whose every element is an object (the empty array included).
bool isArrayOfObjects(const Value& value);

// The document's text, as the codings write it (no space, invalid UTF-8 replaced).
Bytes dump(const Value& value);
// The document `bytes` hold; repeated names in an object keep their first place and last value.
std::expected<Value, Error> parse(std::span<const std::uint8_t> bytes);

// The document of a value that has a coding; null when the value cannot be encoded.
template <class T>
Value encodeValue(const T& value) {
    const auto bytes = encodeOrError(value);
    if (!bytes) return Value();
    auto document = parse(*bytes);
    return document ? std::move(*document) : Value();
}

}  // namespace tolva::JSON
