#pragma once

// The codec that walks the descriptions of json/Fields.h, over the values of json/JSONCoding.h.
// Include only from .cpp files, those that describe a record.

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "foundation/RawValue.h"
#include "json/Fields.h"
#include "json/JSONCoding.h"

namespace tolva::JSON {
namespace detail {

template <class T>
struct Unwrapped {
    using type = T;
};
template <class T>
struct Unwrapped<std::optional<T>> {
    using type = T;
};

// The coding a field's coder names for the value it holds.
template <class Coder, class T>
struct FieldValueCoding;

template <class T>
struct FieldValueCoding<OwnCoding, T> : Coding<T> {};

template <RawTextEnum E>
struct FieldValueCoding<KnownCasesOnly, std::vector<E>> {
    static void write(Writer& writer, const std::vector<E>& values) { Coding<std::vector<E>>::write(writer, values); }
    static std::expected<std::vector<E>, Error> decode(const Value& value) {
        const auto texts = Coding<std::vector<std::string>>::decode(value);
        if (!texts) return std::unexpected(texts.error());
        std::vector<E> values;
        for (const auto& text : *texts) {
            if (const auto known = fromRawValue<E>(text)) values.push_back(*known);
        }
        return values;
    }
    static std::vector<E> read(Reader& reader) {
        std::vector<E> values;
        if (reader.beginArray()) {
            do {
                if (const auto known = fromRawValue<E>(reader.string())) values.push_back(*known);
            } while (reader.nextElement());
        }
        return values;
    }
};

template <class F>
using FieldCoding = FieldValueCoding<typename F::CoderType, typename Unwrapped<typename F::MemberType>::type>;

template <class F>
void writeFieldTo(Writer& writer, bool& first, const F& field, const typename F::RecordType& record) {
    const auto& member = record.*(field.member);
    const auto writeMember = [&](const auto& value) {
        writer.memberKey(field.key, std::exchange(first, false));
        writeWith<FieldCoding<F>>(writer, value);
    };
    if constexpr (isOptional<typename F::MemberType>) {
        if (member) writeMember(*member);
    } else {
        writeMember(member);
    }
}

template <class Record, class... F>
void writeObjectTo(Writer& writer, const Fields<Record, F...>& description, const Record& record) {
    writer.raw("{");
    bool first = true;
    std::apply([&](const auto&... field) { (writeFieldTo(writer, first, field, record), ...); }, description.list);
    writer.raw("}");
}

// Finds the members of one object for the fields of a description. The fields are asked for in
// the order this codec writes them, so each search starts after the member found last.
class MemberFinder {
public:
    explicit MemberFinder(const Value& object) : object_(object), count_(document::size(object)) {}

    const Value* find(std::string_view key) {
        if (const Value* found = search(key, next_, count_)) return found;
        return search(key, 0, next_);
    }

private:
    const Value* search(std::string_view key, std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i) {
            if (document::key(object_, i) == key) {
                next_ = i + 1;
                return &document::memberValue(object_, i);
            }
        }
        return nullptr;
    }

    const Value& object_;
    std::size_t count_;
    std::size_t next_ = 0;
};

template <class F>
void readField(MemberFinder& members, const F& field, typename F::RecordType& record) {
    auto& member = record.*(field.member);
    const Value* found = members.find(field.key);
    if (!found || document::isNull(*found)) {
        if (field.presence == Presence::required) {
            if (!found) fail("No value associated with key \"" + std::string(field.key) + "\".");
            fail("Expected a value for key \"" + std::string(field.key) + "\" but found null.");
        }
        if constexpr (isOptional<typename F::MemberType>) member.reset();
        return;
    }
    auto decoded = FieldCoding<F>::decode(*found);
    if (!decoded) {
        if (field.unreadableReadsAsDefault) return;
        fail(std::string(field.key) + ": " + decoded.error().message);
    }
    member = std::move(*decoded);
}

// The reader's side of readField: a value the coding will not take, a null for a required
// field or a repeated key makes the reader give up.
template <class F>
void readFieldFrom(Reader& reader, const F& field, typename F::RecordType& record) {
    auto& member = record.*(field.member);
    if (reader.nextIsNull()) {
        reader.null();
        if (field.presence == Presence::required) Reader::giveUp();
        if constexpr (isOptional<typename F::MemberType>) member.reset();
        return;
    }
    member = readWith<typename Unwrapped<typename F::MemberType>::type, FieldCoding<F>>(reader);
}

// Reads an object's members in the order they come, each into the field of its key; keys of no
// field are passed over.
template <class Record, class... F>
Record readObjectFrom(Reader& reader, const Fields<Record, F...>& description) {
    constexpr std::size_t count = sizeof...(F);
    const auto keys = std::apply([](const auto&... field) { return std::array<std::string_view, count>{field.key...}; },
                                 description.list);
    std::array<bool, count> seen{};
    std::size_t expected = 0;  // members mostly come in the order this codec writes them
    Record record{};
    if (reader.beginObject()) {
        do {
            std::size_t index = expected;
            if (expected == count || !reader.keyIs(keys[expected])) {
                const std::string_view key = reader.key();
                index = 0;
                while (index < count && keys[index] != key) ++index;
                if (index == count) {
                    reader.skip();
                    continue;
                }
            }
            if (std::exchange(seen[index], true)) Reader::giveUp();
            expected = index + 1;
            std::size_t at = 0;
            std::apply(
                [&](const auto&... field) { ((at++ == index ? readFieldFrom(reader, field, record) : void()), ...); },
                description.list);
        } while (reader.nextMember());
    }
    std::size_t at = 0;
    std::apply(
        [&](const auto&... field) {
            ((!seen[at++] && field.presence == Presence::required ? Reader::giveUp() : void()), ...);
        },
        description.list);
    return record;
}

// Throws DecodingFailure.
template <class Record, class... F>
Record readObject(const Fields<Record, F...>& description, const Value& object) {
    if (!document::isObject(object)) fail("Expected to decode a keyed object but found another type.");
    Record record{};
    MemberFinder members(object);
    std::apply([&](const auto&... field) { (readField(members, field, record), ...); }, description.list);
    return record;
}

template <class Kind>
constexpr auto caseNames() {
    std::array<std::string_view, enumCases<Kind>.size()> names{};
    for (std::size_t i = 0; i < names.size(); ++i) {
        // The variant's index is the case number.
        if (enumCases<Kind>[i].value != static_cast<Kind>(i)) throw "cases out of the variant's order";
        names[i] = enumCases<Kind>[i].text;
    }
    return names;
}

}  // namespace detail

// ---- Records: objects of their fields ----

template <class Record, class... F>
void writeDescribed(Writer& writer, const Fields<Record, F...>& description, const Record& record) {
    detail::writeObjectTo(writer, description, record);
}

template <class Record, class... F>
std::expected<Record, Error> decodeDescribed(const Fields<Record, F...>& description, const Value& value) {
    return decoding([&] { return detail::readObject(description, value); });
}

template <class Record, class... F>
Record readDescribed(Reader& reader, const Fields<Record, F...>& description) {
    return detail::readObjectFrom(reader, description);
}

// ---- Enumerations with payloads: {case name: {payload fields}} ----

template <class T, class... C>
void writeDescribed(Writer& writer, const Cases<T, C...>& description, const T& value) {
    static constexpr auto names = detail::caseNames<typename T::Kind>();
    const auto& held = value.value();
    writer.raw("{");
    writer.string(names[held.index()]);
    writer.raw(":");
    [&]<std::size_t... I>(std::index_sequence<I...>) {
        ((held.index() == I
              ? detail::writeObjectTo(writer, std::get<I>(description.list).payload, *std::get_if<I>(&held))
              : void()),
         ...);
    }
    (std::index_sequence_for<C...>{});
    writer.raw("}");
}

template <class T, class... C>
std::expected<T, Error> decodeDescribed(const Cases<T, C...>& description, const Value& value) {
    static constexpr auto names = detail::caseNames<typename T::Kind>();
    return decoding([&] {
        const FoundCase found = readSingleCase(value, names);
        std::optional<T> decoded;
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            ((found.index == I ? void(decoded.emplace(typename T::Case(
                                     std::in_place_index<I>,
                                     detail::readObject(std::get<I>(description.list).payload, found.payload))))
                               : void()),
             ...);
        }
        (std::index_sequence_for<C...>{});
        return std::move(*decoded);
    });
}

template <class T, class... C>
T readDescribed(Reader& reader, const Cases<T, C...>& description) {
    static constexpr auto names = detail::caseNames<typename T::Kind>();
    std::optional<T> decoded;
    if (reader.beginObject()) {
        do {
            const std::string_view key = reader.key();
            const auto named = std::ranges::find(names, key);
            if (named == names.end()) {
                reader.skip();
                continue;
            }
            // Several case keys are the document's to refuse.
            if (decoded) Reader::giveUp();
            const auto index = static_cast<std::size_t>(named - names.begin());
            [&]<std::size_t... I>(std::index_sequence<I...>) {
                ((index == I ? void(decoded.emplace(typename T::Case(
                                   std::in_place_index<I>,
                                   detail::readObjectFrom(reader, std::get<I>(description.list).payload))))
                             : void()),
                 ...);
            }
            (std::index_sequence_for<C...>{});
        } while (reader.nextMember());
    }
    if (!decoded) Reader::giveUp();
    return std::move(*decoded);
}

// ---- Values written in the form of another type ----

template <class T, class Form, class To, class From>
void writeDescribed(Writer& writer, const Converted<T, Form, To, From>& description, const T& value) {
    writeValue(writer, description.to(value));
}

template <class T, class Form, class To, class From>
std::expected<T, Error> decodeDescribed(const Converted<T, Form, To, From>& description, const Value& value) {
    auto form = Coding<Form>::decode(value);
    if (!form) return std::unexpected(std::move(form.error()));
    auto converted = description.from(std::move(*form));
    if (!converted) return std::unexpected(Error{std::move(converted.error())});
    return std::move(*converted);
}

template <class T, class Form, class To, class From>
T readDescribed(Reader& reader, const Converted<T, Form, To, From>& description) {
    auto converted = description.from(readWith<Form>(reader));
    if (!converted) Reader::giveUp();
    return std::move(*converted);
}

}  // namespace tolva::JSON

// Defines the coding that TOLVA_JSON_DECLARE_CODING declared, from the description `description`
// (json/Fields.h), and the byte-level coder of `Type`. Use once, at global scope, in the .cpp file
// that describes the type.
#define TOLVA_JSON_DEFINE_CODING(Type, description)                                                                  \
    void tolva::JSON::Coding<Type>::write(::tolva::JSON::Writer& writer, const Type& value) {                        \
        ::tolva::JSON::writeDescribed(writer, description, value);                                                   \
    }                                                                                                                \
    std::expected<Type, ::tolva::JSON::Error> tolva::JSON::Coding<Type>::decode(const ::tolva::JSON::Value& value) { \
        return ::tolva::JSON::decodeDescribed(description, value);                                                   \
    }                                                                                                                \
    Type tolva::JSON::Coding<Type>::read(::tolva::JSON::Reader& reader) {                                            \
        return ::tolva::JSON::readDescribed(reader, description);                                                    \
    }                                                                                                                \
    TOLVA_JSON_INSTANTIATE(Type)
