/*
 * Checks that Base64::decode returns the exact bytes for well-formed text and nothing for text
 * that strays from the strict form.
 */
#include <gtest/gtest.h>

#include <string>

#include "foundation/Base64.h"

namespace tolva {
namespace {

std::string text(const std::vector<std::uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

TEST(Base64, DecodesTheRFC4648Vectors) {
    const std::pair<const char*, const char*> vectors[] = {
        {"", ""},
        {"Zg==", "f"},
        {"Zm8=", "fo"},
        {"Zm9v", "foo"},
        {"Zm9vYg==", "foob"},
        {"Zm9vYmE=", "fooba"},
        {"Zm9vYmFy", "foobar"},
        {"+/+/", "\xfb\xff\xbf"},
    };
    for (const auto& [encoded, decoded] : vectors) {
        const auto bytes = Base64::decode(encoded);
        ASSERT_TRUE(bytes) << encoded;
        EXPECT_EQ(text(*bytes), decoded) << encoded;
    }
}

TEST(Base64, RefusesWhatIsNotStrictBase64) {
    // Covers missing or misplaced padding, whitespace and the URL alphabet. "Zh==" is refused
    // because its second character carries leftover bits that are not zero, while "Zg==" has zeros
    // there.
    for (const char* encoded :
         {"Zg", "Zg=", "Zm9v\n", " Zm9v", "Zm9v!A==", "Zh==", "Zm9=", "Z===", "=Zm9", "Zg==Zg==", "Zm9vYg-_", "Zg=A"}) {
        EXPECT_FALSE(Base64::decode(encoded)) << encoded;
    }
}

}  // namespace
}  // namespace tolva
