/*
 * Checks the conversions between values and JSON, in both directions and at their edges. Encoding
 * is compared as exact text, so spacing, key order and number form are all part of what is pinned.
 * Decoding goes either from a parsed value through Coding or from raw bytes through decode, and
 * input that does not fit gives an empty optional instead of a nearby value. The parser is held to
 * the library's own result by dumping both and comparing the texts.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "foundation/Date.h"
#include "foundation/UUID.h"
#include "geo/Coord.h"
#include "json/JSONDocument.h"

namespace tolva {
namespace {

std::string encoded(const auto& value) { return JSON::textOf(JSON::encode(value)); }

TEST(JSONCoding, DatesAreSecondsSince2001) {
    const Date oneMinuteIn2001{Date::referenceDateOffset + 60};
    // A whole number of seconds is written without a fraction, so 60 seconds after the reference
    // date becomes the two bytes 6 and 0, not 60.0.
    EXPECT_EQ(JSON::dump(JSON::encodeValue(oneMinuteIn2001)), JSON::Bytes({'6', '0'}));
    EXPECT_EQ(JSON::textOf(JSON::dump(JSON::encodeValue(Date::fromReferenceInterval(-0.25)))), "-0.25");

    const auto decoded = JSON::decodeValue<Date>(JSON::Value::parse("60.5"));
    EXPECT_DOUBLE_EQ(decoded.secondsSince1970, Date::referenceDateOffset + 60.5);
}

TEST(JSONCoding, NonFiniteNumbersCannotBeEncoded) {
    // JSON has no spelling for NaN or infinity. The plain encode reports the failure as empty
    // bytes, while encodeOrError returns an error in place of the bytes.
    EXPECT_TRUE(JSON::encode(Coord{NAN, 1}).empty());
    EXPECT_TRUE(JSON::encode(Coord{1, INFINITY}).empty());
    EXPECT_FALSE(JSON::encodeOrError(Coord{1, -INFINITY}).has_value());
    EXPECT_EQ(encoded(Coord{1.5, -2}), R"({"lat":1.5,"lon":-2})");
}

TEST(JSONCoding, UUIDsAreWrittenUpperCaseAndReadInEitherCase) {
    const auto lower = JSON::decodeValue<UUID>(JSON::Value("b10c0000-0000-4000-8000-00000000000a"));
    EXPECT_EQ(JSON::encodeValue(lower).get<std::string>(), "B10C0000-0000-4000-8000-00000000000A");
    // In turn: one digit short, an x where a hyphen belongs, a G that is not hexadecimal, and no
    // text at all.
    for (const char* bad : {"B10C0000-0000-4000-8000-00000000000", "B10C0000x0000-4000-8000-00000000000A",
                            "G10C0000-0000-4000-8000-00000000000A", ""}) {
        EXPECT_FALSE(JSON::Coding<UUID>::decode(JSON::Value(bad)).has_value()) << bad;
    }
    EXPECT_FALSE(JSON::Coding<UUID>::decode(JSON::Value(7)).has_value());
}

TEST(JSONCoding, RandomUUIDsAreVersion4AndDistinct) {
    const UUID a = UUID::random();
    const UUID b = UUID::random();
    EXPECT_NE(a, b);
    // The version digit opens the third group: eight digits, a hyphen, four digits and another
    // hyphen put it at index 14.
    EXPECT_EQ(a.uuidString()[14], '4');
    EXPECT_EQ(UUID::parse(a.uuidString()), a);
}

TEST(JSONCoding, PrimitivesAreReadStrictly) {
    using JSON::Coding;
    using JSON::Value;
    EXPECT_FALSE(Coding<bool>::decode(Value(1)).has_value());
    EXPECT_FALSE(Coding<int>::decode(Value(true)).has_value());
    EXPECT_FALSE(Coding<std::string>::decode(Value(1)).has_value());
    EXPECT_FALSE(Coding<double>::decode(Value("1")).has_value());
    // 70000 is above 65535, the largest 16-bit value, and must be refused, not wrapped to 4464.
    EXPECT_FALSE(Coding<std::uint16_t>::decode(Value(70000)).has_value());
    EXPECT_FALSE(Coding<std::uint16_t>::decode(Value(-1)).has_value());
    EXPECT_FALSE(Coding<std::int32_t>::decode(Value(3000000000LL)).has_value());
    EXPECT_FALSE(Coding<std::int32_t>::decode(Value(1.5)).has_value());
    EXPECT_EQ(Coding<std::int32_t>::decode(Value(-2147483648LL)), -2147483648);
    // The largest unsigned 64-bit value must survive exactly; the next line's number is one more
    // and no longer fits.
    EXPECT_EQ(Coding<std::uint64_t>::decode(Value::parse("18446744073709551615")), UINT64_MAX);
    EXPECT_FALSE(Coding<std::uint64_t>::decode(Value::parse("18446744073709551616")).has_value());
    // A floating value is accepted for an integer type when it is whole, whereas 1.5 above is
    // refused.
    EXPECT_EQ(Coding<std::int64_t>::decode(Value(42.0)), 42);
}

TEST(JSONCoding, InvalidBytesDecodeToNothing) {
    for (const char* text : {"", "{", "[1,]", "nul", "{\"lat\":1,\"lon\":2} trailing"}) {
        EXPECT_FALSE(JSON::decode<Coord>(JSON::bytesOf(text)).has_value()) << text;
    }
    EXPECT_EQ(JSON::decode<Coord>(JSON::bytesOf(R"( {"lon":2,"lat":1,"alt":9} )")), (Coord{1, 2}));
}

TEST(JSONCoding, DocumentsReadAsTheLibraryReadsThemRepeatedNamesIncluded) {
    std::string wide = "{";
    // The names wrap at 30, so k0 to k9 appear twice, first with 0 to 9 and then with 30 to 39.
    // This tries repeated names in a large object as well as in a small one.
    for (int i = 0; i < 40; ++i) wide += "\"k" + std::to_string(i % 30) + "\":" + std::to_string(i) + ",";
    wide += "\"end\":{\"a\":1,\"a\":[2,{\"b\":null,\"b\":true}]}}";
    for (const std::string& text : {std::string(R"({"b":1,"a":2,"b":3})"), std::string(R"([1,-2,3.5,1e3,"x",[],{}])"),
                                    std::string(R"({"n":18446744073709551615,"m":18446744073709551616})"),
                                    std::string(R"("top")"), std::string("false"), wide}) {
        const auto parsed = JSON::parse(JSON::bytesOf(text));
        ASSERT_TRUE(parsed) << text;
        EXPECT_EQ(JSON::textOf(JSON::dump(*parsed)), JSON::Value::parse(text).dump()) << text;
    }
    // 1e400 is well-formed JSON but overflows a double, so the whole document is refused.
    EXPECT_FALSE(JSON::parse(JSON::bytesOf(R"({"a":1e400})")));
}

TEST(JSONCoding, OutputHasNoWhitespaceAndKeepsKeyOrder) {
    EXPECT_EQ(encoded(Coord{0.1, 200}), R"({"lat":0.1,"lon":200})");
    // A keyed list writes a repeated key once: at its first place, with its last value.
    using Entries = std::vector<std::pair<std::string, int>>;
    EXPECT_EQ(encoded(Entries{{"b", 1}, {"a", 2}, {"b", 3}}), R"({"b":3,"a":2})");
    EXPECT_EQ(encoded(std::map<std::string, int>{{"b", 1}, {"a", 2}}), R"({"a":2,"b":1})");
}

}  // namespace
}  // namespace tolva
