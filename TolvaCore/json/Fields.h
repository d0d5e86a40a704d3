#pragma once

// The JSON form of a record, described once. A record's .cpp file lists its fields in the order
// they are written (key, member, when the key may be missing) and json/FieldCoding.h walks that
// one list both ways, so encoding and decoding cannot disagree about a key. This header knows
// nothing of the JSON library: the codec behind the descriptions can change without touching them.
//
//   constexpr auto coordFields = JSON::fields<Coord>(JSON::field("lat", &Coord::lat),
//                                                    JSON::field("lon", &Coord::lon));
//   TOLVA_JSON_DEFINE_CODING(tolva::Coord, coordFields);

#include <cstddef>
#include <optional>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>

namespace tolva::JSON {

// When a field's key may be missing.
enum class Presence {
    required,   // present and not null
    optional,   // a std::optional member: left out when absent; a missing or null key reads as absent
    defaulted,  // always written; a missing or null key leaves the member as a default record has it
};

// How a member's value is coded.
struct OwnCoding {};       // by the coding of the member's type
struct KnownCasesOnly {};  // a list of text enumeration values; texts naming no case are dropped when read

template <class T>
inline constexpr bool isOptional = false;
template <class T>
inline constexpr bool isOptional<std::optional<T>> = true;

template <class Record, class Member, class Coder = OwnCoding>
struct Field {
    using RecordType = Record;
    using MemberType = Member;
    using CoderType = Coder;

    std::string_view key;
    Member Record::*member;
    Presence presence;
    // A value that cannot be read leaves the member at its default instead of failing the record.
    bool unreadableReadsAsDefault = false;

    // A missing or null key leaves the member at its default.
    constexpr Field orDefault() const {
        Field changed = *this;
        changed.presence = Presence::defaulted;
        return changed;
    }
    // So does a value that cannot be read, whatever its type.
    constexpr Field orDefaultWhenUnreadable() const {
        Field changed = orDefault();
        changed.unreadableReadsAsDefault = true;
        return changed;
    }
};

// A field that is optional when its member is a std::optional and required otherwise.
template <class Coder = OwnCoding, class Record, class Member>
constexpr Field<Record, Member, Coder> field(std::string_view key, Member Record::*member) {
    return {key, member, isOptional<Member> ? Presence::optional : Presence::required};
}

// A record written as an object of its fields, in the listed order. Keys nobody lists are ignored
// when read.
template <class Record, class... F>
struct Fields {
    std::tuple<F...> list;
};

template <class Record, class... F>
constexpr Fields<Record, F...> fields(F... list) {
    static_assert((std::is_same_v<typename F::RecordType, Record> && ...), "a field of another record");
    const std::string_view keys[] = {std::string_view(), list.key...};
    for (std::size_t i = 1; i < std::size(keys); ++i) {
        // Keys are written and matched as they stand.
        for (const char c : keys[i]) {
            if (c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20) throw "a key JSON would escape";
        }
        for (std::size_t j = i + 1; j < std::size(keys); ++j) {
            if (keys[i] == keys[j]) throw "two fields share a key";  // stops the constant evaluation
        }
    }
    return {{list...}};
}

// One case of an enumeration with payloads: the struct it holds and that struct's fields.
template <class Alternative, class... F>
struct PayloadCase {
    using AlternativeType = Alternative;
    Fields<Alternative, F...> payload;
};

template <class Alternative, class... F>
constexpr PayloadCase<Alternative, F...> caseOf(F... payloadFields) {
    return {fields<Alternative>(payloadFields...)};
}

// An enumeration with payloads (a class over std::variant with `Case`, `Kind` whose `enumCases`
// name the cases in variant order, `value()`, and a constructor from `Case`), written as an object
// with exactly one key: the case's name, holding the object of the case's fields.
template <class T, class... C>
struct Cases {
    std::tuple<C...> list;
};

template <class T, class... C>
constexpr Cases<T, C...> cases(C... list) {
    using Variant = typename T::Case;
    static_assert(sizeof...(C) == std::variant_size_v<Variant>, "one case per alternative");
    static_assert(
        []<std::size_t... I>(std::index_sequence<I...>) {
            return (std::is_same_v<typename C::AlternativeType, std::variant_alternative_t<I, Variant>> && ...);
        }(std::index_sequence_for<C...>{}),
        "cases in the order of the alternatives");
    return {{list...}};
}

// A value written in the form of another type: `to` gives the form, `from` reads the form back
// into a value, or says why it cannot (std::expected<T, std::string>).
template <class T, class Form, class To, class From>
struct Converted {
    To to;
    From from;
};

template <class T, class Form, class To, class From>
constexpr Converted<T, Form, To, From> convertedThrough(To to, From from) {
    return {to, from};
}

}  // namespace tolva::JSON
