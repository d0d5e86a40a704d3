#include "foundation/ShortTextMap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tolva {
namespace {

TEST(ShortTextMap, FindsEveryKeyAndOnlyKeys) {
    // Keys that share their length, first byte and first and last eight bytes, so only the full
    // comparison tells them apart, plus the empty key and keys beyond 63 bytes.
    std::vector<std::string> keys{""};
    for (int i = 0; i < 300; ++i) keys.push_back("abcdefgh" + std::to_string(1000 + i) + "ijklmnop");
    for (int length = 1; length <= 80; ++length) keys.push_back(std::string(static_cast<std::size_t>(length), 'x'));
    ShortTextMap<int> map;
    EXPECT_EQ(map.find(""), nullptr);
    EXPECT_EQ(map.find("x"), nullptr);
    for (std::size_t i = 0; i < keys.size(); ++i) map[keys[i]] = static_cast<int>(i);
    map[keys[5]] += 0;  // an existing key is not added again
    ASSERT_EQ(map.size(), keys.size());

    for (std::size_t i = 0; i < keys.size(); ++i) {
        const int* value = map.find(keys[i]);
        ASSERT_NE(value, nullptr) << keys[i];
        EXPECT_EQ(*value, static_cast<int>(i)) << keys[i];
    }
    const std::string misses[] = {
        "abcdefgh0999ijklmnop",   // same length and edges as keys
        "abcdefgh1000ijklmno",    // a key cut short
        "abcdefgh1000ijklmnopq",  // a key made longer
        std::string(81, 'x'),     // beyond 63 bytes, where lengths share one bit
        "y",
    };
    for (const std::string& miss : misses) EXPECT_EQ(map.find(miss), nullptr) << miss;
}

}  // namespace
}  // namespace tolva
