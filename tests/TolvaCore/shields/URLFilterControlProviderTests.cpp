#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "foundation/Hashing.h"
#include "shields/BlockedPagesShared.h"
#include "shields/URLFilterControlProvider.h"
#include "support/TemporaryFolder.h"

namespace tolva {
namespace {

using platform::AppGroupContainer;

constexpr std::uint32_t fnvOffsetBasis = 2166136261u;

// Whether every probe of `key` is set in the prefilter's bytes, worked out here from the
// prefilter's own fields: probe i is (FNV-1a + i × MurmurHash3) mod bitCount, bit n is bit
// n mod 8 of byte n / 8, least significant first.
bool holds(const URLFilterPrefilter& prefilter, std::string_view key) {
    std::uint32_t h = fnvOffsetBasis;
    for (const unsigned char byte : key) h = (h ^ byte) * 16777619u;
    const std::uint32_t d = murmurHash3x86_32(key, prefilter.murmurSeed);  // checked against Perl's elsewhere
    for (std::int64_t i = 0; i < prefilter.hashCount; ++i, h += d) {
        const std::uint32_t bit = h % static_cast<std::uint32_t>(prefilter.bitCount);
        if (!((prefilter.data.at(bit / 8) >> (bit % 8)) & 1)) return false;
    }
    return true;
}

class URLFilterControlProviderTest : public ::testing::Test {
protected:
    std::filesystem::path group() const { return folder_.path() / "group"; }
    AppGroupContainer container() const { return AppGroupContainer(group(), "/nonexistent"); }
    URLFilterControlProvider provider() const { return URLFilterControlProvider(container()); }

    void save(const std::vector<std::string>& typed) const {
        BlockedPagesFile file;
        for (const auto& page : typed) BlockedPagesShared::add(page, Date{1'750'000'000}, file);
        ASSERT_TRUE(BlockedPagesShared::save(file, container()));
    }
    void writeFile(std::string_view text) const {
        std::filesystem::create_directories(group());
        std::ofstream(group() / "blocked-pages.json", std::ios::binary) << text;
    }
    URLFilterPrefilter fetch(const std::optional<std::string>& tag = std::nullopt) const {
        const auto answer = provider().fetchPrefilter(tag);
        EXPECT_TRUE(answer && *answer);
        return answer && *answer ? **answer : URLFilterPrefilter{};
    }

private:
    testing::TemporaryFolder folder_;
};

TEST_F(URLFilterControlProviderTest, ListsWithoutPageKeysGiveThePlaceholderFilter) {
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"no folder", [] {}},
        {"no file", [&] { std::filesystem::create_directories(group()); }},
        {"unreadable file", [&] { std::filesystem::create_directories(group() / "blocked-pages.json"); }},
        {"not JSON", [&] { writeFile("{\"version\":1,\"pages\":["); }},
        {"wrong shape", [&] { writeFile("{\"version\":1,\"pages\":[{\"key\":7}]}"); }},
        {"no pages", [&] { save({}); }},
        {"whole sites only",
         [&] {
             save({"example.com", "https://shop.test/"});
         }},
    };
    for (const auto& [name, prepare] : cases) {
        SCOPED_TRACE(name);
        std::filesystem::remove_all(group());
        prepare();
        const URLFilterPrefilter prefilter = fetch();
        EXPECT_EQ(prefilter.bitCount, 29);
        EXPECT_EQ(prefilter.hashCount, 21);
        EXPECT_EQ(prefilter.data.size(), 4u);
        EXPECT_EQ(prefilter.murmurSeed, fnvOffsetBasis);
        EXPECT_TRUE(prefilter.tag.starts_with("1-29-21-2166136261-")) << prefilter.tag;
        EXPECT_TRUE(holds(prefilter, BlockedPagesShared::placeholderKey));
    }

    // Without a shared container at all it answers the same way.
    const auto noContainer = URLFilterControlProvider(AppGroupContainer(std::nullopt, "/nonexistent"));
    const auto answer = noContainer.fetchPrefilter(std::nullopt);
    ASSERT_TRUE(answer && *answer);
    EXPECT_EQ((*answer)->tag, fetch().tag);
}

TEST_F(URLFilterControlProviderTest, HoldsEveryMatchStringAsAnIndependentCheckFindsIt) {
    save({"https://www.Shop.Test/Deals/Today", "news.example/world", "example.com", "video.example/watch?v=1",
          "blog.example/Posts/%C3%A9t%C3%A9"});
    const auto file = BlockedPagesShared::load(container());
    ASSERT_TRUE(file);
    const auto matchList = BlockedPagesShared::matchList(file->pages);
    ASSERT_EQ(matchList.size(), 12u);

    const URLFilterPrefilter prefilter = fetch();
    EXPECT_EQ(prefilter.murmurSeed, BlockedPagesShared::signature(matchList));
    EXPECT_TRUE(prefilter.tag.starts_with("12-")) << prefilter.tag;
    for (const auto& entry : matchList) EXPECT_TRUE(holds(prefilter, entry)) << entry;

    // Strings that are not in the list: the bits say the same as the filter's own test.
    const URLBloomFilter filter{.itemCount = 12,
                                .murmurSeed = prefilter.murmurSeed,
                                .bitCount = static_cast<std::uint32_t>(prefilter.bitCount),
                                .hashCount = static_cast<std::uint32_t>(prefilter.hashCount),
                                .bits = prefilter.data};
    int held = 0;
    for (int i = 0; i < 2000; ++i) {
        const std::string other = "other" + std::to_string(i) + ".example/page";
        EXPECT_EQ(holds(prefilter, other), filter.contains(other)) << other;
        held += holds(prefilter, other);
    }
    // A few at most: in a filter this small a key whose probe step is a multiple of bitCount
    // probes one bit 20 times, so strays are far likelier than the one in a million asked for.
    EXPECT_LT(held, 20);
    EXPECT_FALSE(holds(prefilter, "example.com"));
}

TEST_F(URLFilterControlProviderTest, SizesFollowTheNumberOfMatchStrings) {
    auto pages = [](int count) {
        std::vector<std::string> typed;
        for (int i = 0; i < count; ++i) typed.push_back("site" + std::to_string(i) + ".example/page");
        return typed;
    };
    struct Case {
        std::vector<std::string> typed;
        std::int64_t items, bits, hashes;
        std::size_t bytes;
    };
    const Case cases[] = {
        {{"Shop.test/Deals"}, 4, 116, 21, 15},  // key, as written, and both with "m."
        {pages(5), 10, 288, 20, 36},
        {pages(50), 100, 2876, 20, 360},
    };
    for (const auto& [typed, items, bits, hashes, bytes] : cases) {
        std::filesystem::remove_all(group());
        save(typed);
        const URLFilterPrefilter prefilter = fetch();
        EXPECT_TRUE(prefilter.tag.starts_with(std::to_string(items) + "-")) << prefilter.tag;
        EXPECT_EQ(prefilter.bitCount, bits) << items;
        EXPECT_EQ(prefilter.hashCount, hashes) << items;
        EXPECT_EQ(prefilter.data.size(), bytes) << items;
        EXPECT_EQ(prefilter.murmurSeed % 2, 1u) << items;
    }
}

TEST_F(URLFilterControlProviderTest, AnswersNothingOnlyForTheTagOfTheCurrentList) {
    save({"shop.test/deals"});
    const URLFilterPrefilter first = fetch();
    const auto unchanged = provider().fetchPrefilter(first.tag);
    ASSERT_TRUE(unchanged);
    EXPECT_FALSE(*unchanged);

    save({"shop.test/deals", "news.example/world"});
    const URLFilterPrefilter second = fetch(first.tag);
    EXPECT_NE(second.tag, first.tag);
    EXPECT_NE(second.murmurSeed, first.murmurSeed);
    EXPECT_EQ(fetch(std::nullopt), second);
    EXPECT_EQ(fetch("not a tag"), second);
}

TEST_F(URLFilterControlProviderTest, PassesOnAFilterThatCannotBeBuilt) {
    save({"shop.test/deals"});
    for (const double tolerance : {0.0, 1.0}) {
        const auto answer = URLFilterControlProvider(container(), tolerance).fetchPrefilter(std::nullopt);
        ASSERT_FALSE(answer) << tolerance;
        EXPECT_EQ(answer.error(), URLBloomFilter::Failure::badTolerance);
    }
}

}  // namespace
}  // namespace tolva
