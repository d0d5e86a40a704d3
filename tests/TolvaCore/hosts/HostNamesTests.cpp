#include <gtest/gtest.h>

#include "agents/AgentBaseline.h"
#include "hosts/DomainName.h"
#include "hosts/HostInput.h"

namespace tolva {
namespace {

TEST(DomainName, RegistrableKeepsTheLastTwoLabelsOrThreeUnderAKnownSuffix) {
    const std::pair<const char*, const char*> cases[] = {
        {"www.example.com", "example.com"},
        {"a.b.c.service.gov.uk", "service.gov.uk"},
        {"shop.com.au", "shop.com.au"},
        {"example.com", "example.com"},
        {"localhost", "localhost"},
        {"", ""},
        {"example.com.", "example.com."},
        {"a..example.com", "example.com"},
        {"www.example.com.", "example.com"},
        {"A.B.CO.UK", "CO.UK"},
        {"10.0.0.1", "0.1"},
    };
    for (const auto& [host, domain] : cases) EXPECT_EQ(DomainName::registrable(host), domain) << host;
}

TEST(HostInput, NormalizedHostLowerCasesAndDropsTrailingDots) {
    const std::pair<const char*, const char*> cases[] = {
        {"Example.COM.", "example.com"},
        {"example.com..", "example.com"},
        {"...", ""},
        {" Example.com:443 ", " example.com:443 "},
        {"BÜCHER.de", "bücher.de"},
        {"ΑΒΓ.gr", "αβγ.gr"},
    };
    for (const auto& [host, normalized] : cases) EXPECT_EQ(HostInput::normalizedHost(host), normalized) << host;
}

TEST(AgentBaseline, DestinationKeysKeepAddressesAndShrinkNames) {
    const std::pair<const char*, const char*> cases[] = {
        {"API.Example.com.", "example.com"},
        {".api.openai.com", "openai.com"},
        {"10.1.2.3", "10.1.2.3"},
        {"2001:DB8::1", "2001:db8::1"},
        {"", ""},
        {"...", ""},
        {"١٢.٣", "١٢.٣"},
        {"files.bbc.co.uk", "bbc.co.uk"},
    };
    for (const auto& [host, key] : cases) EXPECT_EQ(AgentBaseline::destinationKey(host), key) << host;
}

}  // namespace
}  // namespace tolva
