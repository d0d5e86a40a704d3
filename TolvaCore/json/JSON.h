#pragma once

// The one JSON form of every record that crosses a process boundary or rests in the database.
// This header stays light (nlohmann's forward declarations only): records declare their coding
// here and describe it in their .cpp file (json/Fields.h, json/FieldCoding.h), and only the codec's
// own source compiles the library.

#include <cstdint>
#include <expected>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tolva::JSON {

using Value = nlohmann::ordered_json;
using Bytes = std::vector<std::uint8_t>;

// Writes JSON text straight into a buffer (json/JSONCoding.h).
class Writer;
// Reads JSON text straight into values (json/JSONReader.h).
class Reader;

// Why a value could not be encoded or decoded.
struct Error {
    std::string message;
};

// The coding of one type. A record declares it next to its declaration with
// TOLVA_JSON_DECLARE_CODING and describes its JSON form once, in its .cpp file (json/Fields.h).
// Text, numbers, Booleans, Date, UUID, text enumerations, optionals, vectors, sets and maps are
// coded by json/JSONCoding.h.
template <class T>
struct Coding;

// The bytes of `value`, or an error (a non-finite number cannot be written).
template <class T>
std::expected<Bytes, Error> encodeOrError(const T& value);
// The value held by `bytes`, or why it could not be read.
template <class T>
std::expected<T, Error> decodeOrError(std::span<const std::uint8_t> bytes);

// Silent forms: an empty buffer when encoding fails, nothing when decoding fails.
template <class T>
Bytes encode(const T& value) {
    auto bytes = encodeOrError(value);
    return bytes ? std::move(*bytes) : Bytes{};
}
template <class T>
std::optional<T> decode(std::span<const std::uint8_t> bytes) {
    auto value = decodeOrError<T>(bytes);
    return value ? std::optional<T>(std::move(*value)) : std::nullopt;
}

inline std::span<const std::uint8_t> bytesOf(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}
inline std::string textOf(std::span<const std::uint8_t> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace tolva::JSON

// Declares the coding of a record whose .cpp file describes its JSON form and defines the coding
// with TOLVA_JSON_DEFINE_CODING (json/FieldCoding.h).
#define TOLVA_JSON_DECLARE_CODING(Type)                                                             \
    template <>                                                                                     \
    struct tolva::JSON::Coding<Type> {                                                              \
        static void write(::tolva::JSON::Writer& writer, const Type& value);                        \
        static std::expected<Type, ::tolva::JSON::Error> decode(const ::tolva::JSON::Value& value); \
        static Type read(::tolva::JSON::Reader& reader);                                            \
    }
