/*
 * Checks the 32-byte form of an audit token, and the resolver that reports the unknown app for
 * whatever token it gets, with the process ID when the token can be read.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "attribution/AuditToken.h"
#include "attribution/IdentityResolving.h"

namespace tolva {
namespace {

TEST(AuditToken, CarriesTheProcessIncarnationInItsWordsAndReadsOnlyThirtyTwoBytes) {
    const AuditToken token{.pid = 4242, .pidVersion = -7, .uid = 1000, .gid = 100};
    const auto bytes = token.bytes();
    ASSERT_EQ(bytes.size(), 32u);
    std::uint32_t words[8];
    std::memcpy(words, bytes.data(), sizeof words);
    // The process ID is in word 5 and the version in word 7; the version is signed, so it is cast
    // back before the comparison with -7.
    EXPECT_EQ(words[5], 4242u);
    EXPECT_EQ(static_cast<std::int32_t>(words[7]), -7);
    EXPECT_EQ(AuditToken::read(bytes), token);

    // An empty token and one that is a byte too short or too long are refused.
    for (const std::size_t size : {0, 31, 33}) {
        EXPECT_FALSE(AuditToken::read(std::vector<std::uint8_t>(size, 1))) << size;
    }
}

TEST(UnknownIdentityResolver, ChargesEveryFlowToTheUnknownAppWithItsTokensProcess) {
    UnknownIdentityResolver resolver;
    const auto token = AuditToken{.pid = 99}.bytes();
    EXPECT_EQ(resolver.resolve(token), (ResolvedIdentity{AppIdentity::unknown, 99, 0u}));
    // No process named: no program known.
    const ResolvedIdentity nobody{.app = AppIdentity::unknown, .unidentified = true};
    EXPECT_EQ(resolver.resolve(std::nullopt), nobody);
    EXPECT_EQ(resolver.resolve(std::vector<std::uint8_t>(31)), nobody);
}

}  // namespace
}  // namespace tolva
