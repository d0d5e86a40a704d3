#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "geo/Coord.h"
#include "json/JSONDocument.h"
#include "rules/Rule.h"

namespace tolva {
namespace {

// Whether the reader reads a text itself or gives it up to the library's document.
enum class Reader { reads, givesUp };

struct Case {
    std::string text;
    Reader reader;
};

template <class T>
std::expected<T, JSON::Error> throughDocument(std::string_view text) {
    const auto document = JSON::parse(JSON::bytesOf(text));
    if (!document) return std::unexpected(document.error());
    return JSON::Coding<T>::decode(*document);
}

template <class T>
std::optional<T> straightRead(std::string_view text) {
    JSON::Reader reader(JSON::bytesOf(text));
    try {
        T value = JSON::readWith<T>(reader);
        reader.finish();
        return value;
    } catch (const JSON::Reader::Unreadable&) {
        return std::nullopt;
    }
}

// What the reader takes, it reads as the document does; whatever it gives up, decoding the bytes
// still answers as the document does, error text included.
template <class T>
void expectReadAsTheDocumentReadsIt(const std::vector<Case>& cases) {
    for (const auto& [text, reader] : cases) {
        SCOPED_TRACE(text);
        const auto document = throughDocument<T>(text);
        const auto read = straightRead<T>(text);
        if (reader == Reader::reads) {
            ASSERT_TRUE(read);
            ASSERT_TRUE(document) << document.error().message;
            EXPECT_EQ(*read, *document);
        } else {
            EXPECT_FALSE(read);
        }
        const auto decoded = JSON::decodeOrError<T>(JSON::bytesOf(text));
        ASSERT_EQ(decoded.has_value(), document.has_value());
        if (decoded) {
            EXPECT_EQ(*decoded, *document);
        } else {
            EXPECT_EQ(decoded.error().message, document.error().message);
        }
    }
}

TEST(JSONReader, StringsAreUnescapedAndCheckedAsTheLibraryDoes) {
    expectReadAsTheDocumentReadsIt<std::vector<std::string>>({
        {R"(["plain", "a\"b\\c\/d\b\f\n\r\t", "\u00e9\u4E2D\ud83d\ude00\u0000"])", Reader::reads},
        {"[\"é中😀\", \"0123456789abcdef\\\"x\", \"01234567é89abcdefgh\", \"\"]", Reader::reads},
        {R"(["\ud800"])", Reader::givesUp},             // a lone high surrogate
        {R"(["\udc00"])", Reader::givesUp},             // a lone low one
        {R"(["\ud800\u0041"])", Reader::givesUp},       // a high one followed by no low one
        {R"(["\x"])", Reader::givesUp},                 // no such escape
        {R"(["\u12G4"])", Reader::givesUp},             // not hexadecimal
        {"[\"0123456789\x1f\"]", Reader::givesUp},      // a control character, past the first eight bytes
        {"[\"\xC0\xAF\"]", Reader::givesUp},            // an overlong form
        {"[\"\xED\xA0\x80\"]", Reader::givesUp},        // a surrogate written in UTF-8
        {"[\"\xF4\x90\x80\x80\"]", Reader::givesUp},    // beyond U+10FFFF
        {"[\"0123456789\xE2\x82\"]", Reader::givesUp},  // a cut sequence
        {R"(["unterminated)", Reader::givesUp},
        {R"(["a", 1])", Reader::givesUp},  // not a text: the document words the error
    });
}

TEST(JSONReader, NumbersAreTakenAsTheLibraryHoldsThem) {
    expectReadAsTheDocumentReadsIt<std::vector<std::int64_t>>({
        {"[0, -0, 1, -1, 9223372036854775807, -9223372036854775808, 1e3, 2.0E+1, -0.0]", Reader::reads},
        {"[9223372036854775808]", Reader::givesUp},   // beyond the type
        {"[18446744073709551616]", Reader::givesUp},  // beyond 64 bits: a double in the document
        {"[1.5]", Reader::givesUp},
        {"[01]", Reader::givesUp},
        {"[1.]", Reader::givesUp},
        {"[.5]", Reader::givesUp},
        {"[-]", Reader::givesUp},
        {"[1e]", Reader::givesUp},
        {"[+1]", Reader::givesUp},
        {"[1e400]", Reader::givesUp},
    });
    expectReadAsTheDocumentReadsIt<std::vector<double>>({
        {"[0.1, -2.5e-3, 1E2, 123456789012345678, 0.30000000000000004]", Reader::reads},
        {"[18446744073709551616]", Reader::givesUp},
        {"[1e-400]", Reader::givesUp},
    });
}

TEST(JSONReader, RecordsAreReadInAnyOrderAndRepeatedKeysLeftToTheDocument) {
    const std::string deep = std::string(600, '[') + std::string(600, ']');
    expectReadAsTheDocumentReadsIt<Coord>({
        {R"( {"lon":2, "alt":{"x":[1,{"y":null}],"lat":7}, "lat":1} )", Reader::reads},
        {R"({"lat":1,"lat":2,"lon":3})", Reader::givesUp},                         // the document keeps the last value
        {R"({"lat":1,"lon":2,"x":0,"x":1})", Reader::reads},                       // a repeated key of no field
        {R"({"latitude":5,"lat":1,"l":3,"lon":2,"lon\u0067":4})", Reader::reads},  // keys a field's key begins
        {R"({"lat":1})", Reader::givesUp},
        {R"({"lat":null,"lon":1})", Reader::givesUp},
        {R"({"lat":1,"lon":2,})", Reader::givesUp},
        {R"({"lat":1 "lon":2})", Reader::givesUp},
        {R"({"lat":1,"lon":2} x)", Reader::givesUp},
        {R"({"lat":1,"lon":2}{})", Reader::givesUp},
        {R"([{"lat":1,"lon":2}])", Reader::givesUp},
        {R"({"lat":1,"lon":2,"deep":)" + deep + "}", Reader::givesUp},  // deeper than the reader goes
    });
    expectReadAsTheDocumentReadsIt<std::map<std::string, int>>({
        {R"({"b":1,"a\u0041":2})", Reader::reads},
        {R"({"a":1,"a":2})", Reader::givesUp},
    });
    expectReadAsTheDocumentReadsIt<std::vector<std::pair<std::string, int>>>({
        {R"({"b":1,"a":2})", Reader::reads},
        {R"({"b":1,"a":2,"b":3})", Reader::givesUp},  // the first place, the last value
    });
}

TEST(JSONReader, RulesReadWithTheirCasesOptionalsAndConversions) {
    const auto rule = [](std::string_view remote, std::string_view port, std::string_view action) {
        return R"({"id":"6f9619ff-8b86-4011-b42d-00cf4fc964ff","app":{"signingID":"org.example.App",)"
               R"("path":"/usr/bin/app","isPlatformBinary":false,"signatureInvalid":true},"direction":"outbound",)"
               R"("remote":)" +
               std::string(remote) + R"(,"port":)" + std::string(port) + R"(,"proto":"tcp","action":)" +
               std::string(action) + R"(,"lifetime":{"forever":{}},"enabled":true,"createdAt":1.5,"note":null})";
    };
    expectReadAsTheDocumentReadsIt<Rule>({
        {rule(R"({"domain":{"_0":"example.com"}})", "[443,443]", R"("allow")"), Reader::reads},
        {rule(R"({"any":{},"note":1})", "null", R"("deny")"), Reader::reads},
        {rule(R"({"any":{},"domain":{"_0":"a.example"}})", "[1,2]", R"("deny")"), Reader::givesUp},  // two cases
        {rule(R"({"somethingElse":{}})", "[1,2]", R"("deny")"), Reader::givesUp},                    // none
        {rule(R"({"any":{}})", "[2,1]", R"("deny")"), Reader::givesUp},  // a range the conversion refuses
        {rule(R"({"any":{}})", "[1,2]", R"("maybe")"), Reader::givesUp},
        {rule(R"({"any":{}})", "[1,2]", "null"), Reader::givesUp},  // null for a required field
    });
}

TEST(JSONReader, ArraysTakeRoomForTheirElementsWithinTheTextsSize) {
    // Room is made for as many elements as the first one's size says the text holds; a small
    // first element before a large one may not make room for far more than the text.
    const std::string small = R"(["",")" + std::string(1 << 20, 'x') + R"("])";
    const auto few = straightRead<std::vector<std::string>>(small);
    ASSERT_TRUE(few);
    EXPECT_EQ(few->size(), 2u);
    EXPECT_LE(few->capacity() * sizeof(std::string), 4 * small.size());
}

}  // namespace
}  // namespace tolva
