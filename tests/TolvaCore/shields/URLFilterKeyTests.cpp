#include <gtest/gtest.h>

#include "shields/URLFilterKey.h"

namespace tolva {
namespace {

TEST(URLFilterKey, KeepsOnlyTheHostAndPath) {
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"  HTTPS://WWW.Example.com/News/  ", "example.com/news"},
        {"example.com", "example.com"},
        {"\texample.com/a//\n", "example.com/a"},
        {"ftp://example.com:8021/a?b=c#d", "example.com/a"},
        {"https://user:secret@shop.example.com/Cart?id=7", "shop.example.com/cart"},
        {"www.www.example.com", "www.example.com"},
        {"wwwexample.com/x", "wwwexample.com/x"},
        {"https://example.com/caf%C3%A9", "example.com/caf%c3%a9"},
        {"example.com/caf\u00E9/", "example.com/caf%c3%a9"},
        {"192.0.2.1/admin", "192.0.2.1/admin"},
        {"localhost/x", std::nullopt},
        {"exa mple.com", std::nullopt},
        {"", std::nullopt},
        {" \n ", std::nullopt},
        {"https://bücher.example/", std::nullopt},
        {"https://[2001:db8::1]/x", std::nullopt},
        {"https://", std::nullopt},
    };
    for (const auto& [typed, key] : cases) EXPECT_EQ(URLFilterKey::key(typed), key) << typed;
}

}  // namespace
}  // namespace tolva
