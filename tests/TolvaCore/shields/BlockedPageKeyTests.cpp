/*
 * Checks how a typed address becomes the key of a blocked page, and how a key is split again into
 * host and rest.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "shields/BlockedPageKey.h"

namespace tolva {
namespace {

TEST(BlockedPageKey, KeysAreTheLowerCaseHostAndPath) {
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"", std::nullopt},
        {"  \n", std::nullopt},
        {"shop.test/a b", std::nullopt},
        {"ftp://shop.test/a", std::nullopt},
        {"HTTP://SHOP.TEST/A", "shop.test/a"},
        {"https://WWW.Shop.Test:8443/Deals/?ref=1#top", "shop.test/deals"},
        {"  user@mobile.shop.test/News  ", "shop.test/news"},
        {"www.m.shop.test/a", "m.shop.test/a"},
        {"www.test/a", std::nullopt},
        {"printer/a", std::nullopt},
        {"shop.test./a", std::nullopt},
        {"shop.test", "shop.test"},
        {"shop.test///", "shop.test"},
        {"shop.test/?next=https://x", std::nullopt},
        {"shop.test/%C3%A9t%C3%A9", "shop.test/%c3%a9t%c3%a9"},
        {"youtu.be/XyZ", "youtube.com/watch?v=xyz"},
        {"https://m.youtube.com/watch?feature=share&v=XyZ", "youtube.com/watch?v=xyz"},
        {"youtube.com/watch?v=", "youtube.com/watch"},
        {"youtube.com/watch", "youtube.com/watch"},
        {"music.youtube.com/watch?v=XyZ", "music.youtube.com/watch"},
    };
    for (const auto& [typed, key] : cases) EXPECT_EQ(BlockedPageKey::make(typed), key) << typed;
}

TEST(BlockedPageKey, SplitCutsAtTheFirstSlashOrQuestionMark) {
    // The separator stays with the rest, so host and rest joined give the key back.
    const auto check = [](std::string_view key, std::string_view host, std::string_view rest) {
        const auto parts = BlockedPageKey::split(key);
        EXPECT_EQ(parts.host, host) << key;
        EXPECT_EQ(parts.rest, rest) << key;
    };
    check("shop.test/deals", "shop.test", "/deals");
    check("youtube.com/watch?v=xyz", "youtube.com", "/watch?v=xyz");
    check("shop.test?x", "shop.test", "?x");
    check("shop.test", "shop.test", "");
}

}  // namespace
}  // namespace tolva
