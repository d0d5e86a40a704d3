#pragma once

// The codings of values (text, numbers, dates, identifiers, text enumerations and containers) and
// the helpers of the codec that walks record descriptions (json/FieldCoding.h). Include only from
// .cpp files. The JSON library stays out of it: values are written and read straight as text, and
// the library's documents (json/JSONDocument.h) are only read, through the calls of `document`.
//
// Inside a decoder, the helpers report a failure by throwing JSON::DecodingFailure; `decoding`
// turns it into the std::expected that Coding<T>::decode returns, so no exception leaves a
// record's coding.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <concepts>
#include <exception>
#include <iterator>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "foundation/Date.h"
#include "foundation/RawValue.h"
#include "foundation/UUID.h"
#include "json/JSON.h"
#include "json/JSONReader.h"

namespace tolva::JSON {

class DecodingFailure : public std::exception {
public:
    explicit DecodingFailure(std::string message) : message_(std::move(message)) {}
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};

[[noreturn]] inline void fail(std::string message) { throw DecodingFailure(std::move(message)); }

// Runs a decoding body; a DecodingFailure or a library error becomes the returned error.
template <class F>
auto decoding(F&& body) -> std::expected<decltype(body()), Error> {
    try {
        return body();
    } catch (const DecodingFailure& failure) {
        return std::unexpected(Error{failure.what()});
    } catch (const std::exception& error) {  // the library's errors derive from it
        return std::unexpected(Error{error.what()});
    }
}

// Reading a document the library parsed, without its header: each call checks the value's type
// where it matters and never throws.
namespace document {

bool isNull(const Value& value);
bool isObject(const Value& value);
bool isArray(const Value& value);
std::optional<bool> boolean(const Value& value);
std::optional<Number> number(const Value& value);
const std::string* string(const Value& value);
// The elements of an array or the members of an object.
std::size_t size(const Value& container);
const Value& element(const Value& array, std::size_t index);
std::string_view key(const Value& object, std::size_t index);
const Value& memberValue(const Value& object, std::size_t index);

}  // namespace document

// Writes JSON text straight into a buffer, byte for byte as the library's dump of the same value
// would (no space, non-ASCII text as it is, invalid UTF-8 replaced), without building the value.
class Writer {
public:
    void raw(std::string_view text) { append(text.data(), text.size()); }
    void boolean(bool value) { raw(value ? "true" : "false"); }
    template <std::integral T>
    void integer(T value) {
        char digits[24];
        const auto written = std::to_chars(digits, digits + sizeof digits, value);
        append(digits, static_cast<std::size_t>(written.ptr - digits));
    }
    // As Coding<double> writes it: whole numbers without a fraction part.
    void number(double value);
    void string(std::string_view text);
    // A member's key and colon, after a comma unless it is the first member; the key holds
    // nothing JSON escapes (json/Fields.h checks every field's key).
    void memberKey(std::string_view key, bool first) {
        raw(first ? "\"" : ",\"");
        raw(key);
        raw("\":");
    }
    // A non-finite number was written (as null): such a value cannot be encoded.
    bool wroteNonFinite() const { return wroteNonFinite_; }
    Bytes bytes() const { return Bytes(text_.begin(), text_.end()); }

private:
    void append(const char* text, std::size_t size) { text_.append(text, size); }
    void put(char c) { text_.push_back(c); }

    std::string text_;
    bool wroteNonFinite_ = false;
};

// Writes `value` with its coding's writer.
template <class Coder, class T>
void writeWith(Writer& writer, const T& value) {
    Coder::write(writer, value);
}

template <class T>
void writeValue(Writer& writer, const T& value) {
    writeWith<Coding<T>>(writer, value);
}

// Reads a value of type T with its coding's reader; a coding without one makes the reader give up.
template <class T, class Coder = Coding<T>>
T readWith(Reader& reader) {
    if constexpr (requires { Coder::read(reader); }) {
        return Coder::read(reader);
    } else {
        Reader::giveUp();
    }
}

// Decodes a value of type T or throws DecodingFailure.
template <class T>
T decodeValue(const Value& value) {
    auto decoded = Coding<T>::decode(value);
    if (!decoded) fail(std::move(decoded.error().message));
    return std::move(*decoded);
}

// ---- Primitive codings ----

inline double doubleOf(const Number& number) {
    switch (number.kind) {
        case Number::Kind::unsignedInteger: return static_cast<double>(number.unsignedValue);
        case Number::Kind::signedInteger: return static_cast<double>(number.signedValue);
        case Number::Kind::floating: break;
    }
    return number.floatingValue;
}

template <std::integral T>
std::expected<T, Error> integerOf(const Number& number) {
    const auto outOfRange = [] { return std::unexpected(Error{"Number does not fit the integer type."}); };
    switch (number.kind) {
        case Number::Kind::unsignedInteger:
            if (number.unsignedValue > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) return outOfRange();
            return static_cast<T>(number.unsignedValue);
        case Number::Kind::signedInteger:
            if (!std::in_range<T>(number.signedValue)) return outOfRange();
            return static_cast<T>(number.signedValue);
        case Number::Kind::floating: break;
    }
    // A number written with a fraction part is accepted only when it is a whole number.
    const double n = number.floatingValue;
    if (!std::isfinite(n) || std::trunc(n) != n) return std::unexpected(Error{"Number is not a whole number."});
    if (n < static_cast<double>(std::numeric_limits<T>::min()) || n >= std::ldexp(1.0, std::numeric_limits<T>::digits))
        return outOfRange();
    return static_cast<T>(n);
}

// The value of a coding's reader, or giving up.
template <class T>
T orGiveUp(std::expected<T, Error>&& value) {
    if (!value) Reader::giveUp();
    return std::move(*value);
}
template <class T>
T orGiveUp(std::optional<T>&& value) {
    if (!value) Reader::giveUp();
    return std::move(*value);
}

template <>
struct Coding<bool> {
    static void write(Writer& writer, bool value) { writer.boolean(value); }
    static std::expected<bool, Error> decode(const Value& value) {
        if (const auto flag = document::boolean(value)) return *flag;
        return std::unexpected(Error{"Expected to decode Bool but found another type."});
    }
    static bool read(Reader& reader) { return reader.boolean(); }
};

template <std::integral T>
requires(!std::same_as<T, bool>) struct Coding<T> {
    static void write(Writer& writer, T value) { writer.integer(value); }
    static std::expected<T, Error> decode(const Value& value) {
        const auto number = document::number(value);
        if (!number) return std::unexpected(Error{"Expected to decode an integer but found another type."});
        return integerOf<T>(*number);
    }
    static T read(Reader& reader) { return orGiveUp(integerOf<T>(reader.number())); }
};

template <>
struct Coding<double> {
    // Whole numbers are written without a fraction part (60, not 60.0). Non-finite numbers are
    // refused by encodeOrError.
    static void write(Writer& writer, double value) { writer.number(value); }
    static std::expected<double, Error> decode(const Value& value) {
        if (const auto number = document::number(value)) return doubleOf(*number);
        return std::unexpected(Error{"Expected to decode Double but found another type."});
    }
    static double read(Reader& reader) { return doubleOf(reader.number()); }
};

template <>
struct Coding<std::string> {
    static void write(Writer& writer, const std::string& value) { writer.string(value); }
    static std::expected<std::string, Error> decode(const Value& value) {
        if (const std::string* text = document::string(value)) return *text;
        return std::unexpected(Error{"Expected to decode String but found another type."});
    }
    static std::string read(Reader& reader) { return std::string(reader.string()); }
};

template <>
struct Coding<Date> {
    static void write(Writer& writer, const Date& date) { writer.number(date.timeIntervalSinceReferenceDate()); }
    static std::expected<Date, Error> decode(const Value& value) {
        const auto seconds = Coding<double>::decode(value);
        if (!seconds) return std::unexpected(seconds.error());
        return Date::fromReferenceInterval(*seconds);
    }
    static Date read(Reader& reader) { return Date::fromReferenceInterval(Coding<double>::read(reader)); }
};

template <>
struct Coding<UUID> {
    static void write(Writer& writer, const UUID& id) { writer.string(id.uuidString()); }
    static std::expected<UUID, Error> decode(const Value& value) {
        const auto text = Coding<std::string>::decode(value);
        if (!text) return std::unexpected(text.error());
        if (auto id = UUID::parse(*text)) return *id;
        return std::unexpected(Error{"Attempted to decode UUID from invalid UUID string."});
    }
    static UUID read(Reader& reader) { return orGiveUp(UUID::parse(reader.string())); }
};

template <RawTextEnum E>
struct Coding<E> {
    static void write(Writer& writer, E value) { writer.string(rawValue(value)); }
    static std::expected<E, Error> decode(const Value& value) {
        const auto text = Coding<std::string>::decode(value);
        if (!text) return std::unexpected(text.error());
        if (auto parsed = fromRawValue<E>(*text)) return *parsed;
        return std::unexpected(Error{"Cannot initialize from invalid String value " + *text});
    }
    static E read(Reader& reader) { return orGiveUp(fromRawValue<E>(reader.string())); }
};

// Arrays: a vector keeps its order; a set collapses repeats (and writes in its own order).
template <class Container>
struct ArrayCoding {
    using Element = typename Container::value_type;
    static void write(Writer& writer, const Container& values) {
        writer.raw("[");
        bool first = true;
        for (const auto& v : values) {
            if (!std::exchange(first, false)) writer.raw(",");
            writeValue(writer, v);
        }
        writer.raw("]");
    }
    static std::expected<Container, Error> decode(const Value& value) {
        return decoding([&] {
            if (!document::isArray(value)) fail("Expected to decode Array but found another type.");
            Container values;
            const std::size_t count = document::size(value);
            for (std::size_t i = 0; i < count; ++i)
                values.insert(values.end(), decodeValue<Element>(document::element(value, i)));
            return values;
        });
    }
    static Container read(Reader& reader) {
        Container values;
        if (!reader.beginArray()) return values;
        if constexpr (requires { values.reserve(std::size_t{}); }) {
            const std::size_t before = reader.bytesLeft();
            values.push_back(readWith<Element>(reader));
            reserveLikeTheFirst(values, before - reader.bytesLeft(), reader.bytesLeft());
            while (reader.nextElement()) values.push_back(readWith<Element>(reader));
        } else {
            do values.insert(values.end(), readWith<Element>(reader));
            while (reader.nextElement());
        }
        return values;
    }

private:
    // The elements of one array tend to be alike: room for as many as the first one's text says
    // fit in the text left, so that a large array is not moved as it grows. The room taken stays
    // within a few times the text's size, however small the first element.
    static void reserveLikeTheFirst(Container& values, std::size_t firstBytes, std::size_t bytesLeft) {
        const std::size_t expected = 1 + bytesLeft / std::max<std::size_t>(firstBytes, 1);
        const std::size_t room = expected + expected / 8;
        if (room * sizeof(Element) <= 4 * (firstBytes + bytesLeft)) values.reserve(room);
    }
};

template <class T>
struct Coding<std::vector<T>> : ArrayCoding<std::vector<T>> {};
template <class T>
struct Coding<std::set<T>> : ArrayCoding<std::set<T>> {};

// Whether two of the key and value pairs share a key.
template <class Entries>
bool holdsRepeatedKeys(const Entries& entries) {
    if (entries.size() <= 16) {
        for (auto later = entries.begin(); later != entries.end(); ++later) {
            for (auto earlier = entries.begin(); earlier != later; ++earlier) {
                if (earlier->first == later->first) return true;
            }
        }
        return false;
    }
    std::unordered_set<std::string_view> keys;
    keys.reserve(entries.size());
    for (const auto& entry : entries) {
        if (!keys.insert(entry.first).second) return true;
    }
    return false;
}

// Objects keyed by the values' own keys: a map in its key order, a list of key and value pairs in
// its order (a repeated key keeps its first place and its last value).
template <class Container>
struct KeyedCoding {
    using Mapped = typename Container::value_type::second_type;
    // A list with a repeated key writes it once, at its first place with its last value, as
    // setting the members of a document one by one does.
    static void write(Writer& writer, const Container& entries) {
        if constexpr (!requires { typename Container::key_type; }) {
            if (holdsRepeatedKeys(entries)) return writeSettled(writer, entries);
        }
        writer.raw("{");
        bool first = true;
        for (const auto& [key, value] : entries) writeMember(writer, first, key, value);
        writer.raw("}");
    }
    static std::expected<Container, Error> decode(const Value& value) {
        return decoding([&] {
            if (!document::isObject(value)) fail("Expected to decode Dictionary but found another type.");
            Container entries;
            const std::size_t count = document::size(value);
            for (std::size_t i = 0; i < count; ++i) {
                entries.insert(entries.end(), {std::string(document::key(value, i)),
                                               decodeValue<Mapped>(document::memberValue(value, i))});
            }
            return entries;
        });
    }
    static Container read(Reader& reader) {
        constexpr bool keyed = requires { typename Container::key_type; };
        Container entries;
        if (reader.beginObject()) {
            do {
                std::string key(reader.key());
                auto value = readWith<Mapped>(reader);
                // A repeated key is settled by the document's rules.
                if constexpr (keyed) {
                    if (!entries.emplace(std::move(key), std::move(value)).second) Reader::giveUp();
                } else {
                    entries.emplace_back(std::move(key), std::move(value));
                }
            } while (reader.nextMember());
        }
        if constexpr (!keyed) {
            if (holdsRepeatedKeys(entries)) Reader::giveUp();
        }
        return entries;
    }

private:
    static void writeMember(Writer& writer, bool& first, std::string_view key, const Mapped& value) {
        if (!std::exchange(first, false)) writer.raw(",");
        writer.string(key);
        writer.raw(":");
        writeValue(writer, value);
    }
    static void writeSettled(Writer& writer, const Container& entries) {
        writer.raw("{");
        bool first = true;
        for (auto it = entries.begin(); it != entries.end(); ++it) {
            const auto earlier = [&](const auto& entry) { return entry.first == it->first; };
            if (std::find_if(entries.begin(), it, earlier) != it) continue;
            const auto last =
                std::find_if(std::make_reverse_iterator(entries.end()), std::make_reverse_iterator(it), earlier);
            writeMember(writer, first, it->first, last->second);
        }
        writer.raw("}");
    }
};

template <class T>
struct Coding<std::map<std::string, T>> : KeyedCoding<std::map<std::string, T>> {};
// Written in the map's own order, which no reader may rely on.
template <class T, class Hash, class Equal>
struct Coding<std::unordered_map<std::string, T, Hash, Equal>>
    : KeyedCoding<std::unordered_map<std::string, T, Hash, Equal>> {};
template <class T>
struct Coding<std::vector<std::pair<std::string, T>>> : KeyedCoding<std::vector<std::pair<std::string, T>>> {};

// ---- Enumerations with payloads: an object with exactly one key, the case name ----

struct FoundCase {
    std::size_t index;  // in `caseNames`
    const Value& payload;
};

// Finds the one key of `value` that names a case; keys naming no case are ignored. Zero or
// several case keys fail with the coder's own message.
FoundCase readSingleCase(const Value& value, std::span<const std::string_view> caseNames);

// ---- Bytes ----

// Parses `bytes` into a document and hands it to `use`; the error when they are not JSON.
std::optional<Error> withDocument(std::span<const std::uint8_t> bytes,
                                  void (*use)(void* context, const Value& document), void* context);
template <class Use>
std::optional<Error> withDocument(std::span<const std::uint8_t> bytes, Use&& use) {
    return withDocument(
        bytes,
        [](void* context, const Value& document) { (*static_cast<std::remove_reference_t<Use>*>(context))(document); },
        &use);
}

template <class T>
std::expected<Bytes, Error> encodeOrError(const T& value) {
    Writer writer;
    writeValue(writer, value);
    if (writer.wroteNonFinite()) return std::unexpected(Error{"Unable to encode a non-finite number."});
    return writer.bytes();
}

template <class T>
std::expected<T, Error> decodeOrError(std::span<const std::uint8_t> bytes) {
    // Bytes are read straight into the value; what the reader gives up on is decoded through the
    // document, which also words every error.
    if constexpr (requires(Reader & reader) { Coding<T>::read(reader); }) {
        try {
            Reader reader(bytes);
            T value = Coding<T>::read(reader);
            reader.finish();
            return value;
        } catch (const Reader::Unreadable&) {
        } catch (const DecodingFailure&) {
        }
    }
    // One expected, never an optional around it: GCC 12 at -O2 and above freed an error's text
    // twice when a decoded expected was moved into an optional (not with -fno-strict-aliasing).
    std::expected<T, Error> decoded = std::unexpected(Error{});
    if (auto unparsed = withDocument(bytes, [&](const Value& document) { decoded = Coding<T>::decode(document); }))
        return std::unexpected(std::move(*unparsed));
    return decoded;
}

}  // namespace tolva::JSON

// Emits the byte-level coder for `Type` once, in the .cpp file that defines its Coding, so that
// callers that include only json/JSON.h can link against it.
#define TOLVA_JSON_INSTANTIATE(Type)                                                                                  \
    template std::expected<::tolva::JSON::Bytes, ::tolva::JSON::Error> tolva::JSON::encodeOrError<Type>(const Type&); \
    template std::expected<Type, ::tolva::JSON::Error> tolva::JSON::decodeOrError<Type>(std::span<const std::uint8_t>)
