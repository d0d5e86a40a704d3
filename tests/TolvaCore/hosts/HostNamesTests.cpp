/*
 * Checks the helpers that clean, shorten and compare host names. Two ways of finding a site's
 * domain are covered: DomainName, which counts labels and hands back something even for odd input,
 * and PublicSuffix, which goes by the public-suffix list and may return nothing. Further tests
 * cover international names, hosts typed by a user, the walk from a host through its parents, and
 * the keys under which agents' destinations are grouped. Most tests are tables of input and
 * expected output, and no state passes between them.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

#include "agents/AgentBaseline.h"
#include "foundation/Hashing.h"
#include "hosts/DomainName.h"
#include "hosts/HostInput.h"
#include "hosts/HostSuffixes.h"
#include "hosts/IDNA.h"
#include "hosts/PublicSuffix.h"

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

// Cleans the name before counting labels, so unlike the function above it also drops the dot of
// "Example.com." and recognises suffixes in upper case. A bare "co.uk" has no label to add and is
// returned whole.
TEST(DomainName, RegistrableDomainLowerCasesAndDropsEmptyLabels) {
    const std::pair<const char*, const char*> cases[] = {
        {"a.b.Example.COM", "example.com"},
        {"shop.bbc.co.uk", "bbc.co.uk"},
        {"x.y.shop.com.au", "shop.com.au"},
        {"www.example.org.uk", "example.org.uk"},
        {"co.uk", "co.uk"},
        {"Example.com.", "example.com"},
        {".localhost.", "localhost"},
        {"a..b...example.net", "example.net"},
        {"192.168.1.20", "1.20"},
        {"", ""},
    };
    for (const auto& [host, domain] : cases) EXPECT_EQ(DomainName::registrableDomain(host), domain) << host;
}

// The whole website by the public-suffix list: never a suffix itself, never an address.
TEST(PublicSuffix, RegistrableDomainIsTheLabelUnderThePublicSuffix) {
    // No value means that there is no website to name: the host is itself a suffix, a single
    // unlisted label, empty, or an address. Callers must handle that case, where DomainName would
    // return some text.
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"cdn.example.co.uk", "example.co.uk"},
        {"a.b.example.com", "example.com"},
        {"www.shop.com.cn", "shop.com.cn"},
        {"WWW.Example.COM.", "example.com"},
        {"example.com", "example.com"},
        {"com.cn", std::nullopt},
        {"co.uk", std::nullopt},
        {"localhost", std::nullopt},
        {"", std::nullopt},
        {"...", std::nullopt},
        {"192.0.2.7", std::nullopt},
        {"2001:db8::1", std::nullopt},
    };
    for (const auto& [host, domain] : cases) EXPECT_EQ(PublicSuffix::registrableDomain(host), domain) << host;
}

// Case and a trailing dot do not matter, and a suffix is known both in its own script and in its
// encoded form, as "рф" and "xn--p1ai" show. A single label is not a suffix merely for standing
// alone, so "printer" is refused.
TEST(PublicSuffix, ASuffixOfTheListIsOneAndANameUnderItOrAnUnlistedLabelIsNot) {
    const std::pair<const char*, bool> cases[] = {
        {"com", true}, {"CO.UK.", true},       {"com.cn", true},     {"github.io", true}, {"xn--p1ai", true},
        {"рф", true},  {"example.com", false}, {"www.co.uk", false}, {"printer", false},  {"localhost", false},
        {"", false},   {"...", false},
    };
    for (const auto& [host, suffix] : cases) EXPECT_EQ(PublicSuffix::isPublicSuffix(host), suffix) << host;
}

// What DNS and TLS report for a name typed in its own script, and back.
TEST(IDNA, TypedNamesTakeTheirASCIIFormAndEncodedNamesReadBack) {
    const std::pair<const char*, const char*> toASCII[] = {
        {"bücher.de", "xn--bcher-kva.de"},
        {"BÜCHER.de", "xn--bcher-kva.de"},        // folded as DNS compares
        {"bu\u0308cher.de", "xn--bcher-kva.de"},  // decomposed input, composed first
        {"faß.de", "xn--fa-hia.de"},              // IDNA2008 keeps the sharp s
        {"例え.jp", "xn--r8jz45g.jp"},
        {"Example.COM", "Example.COM"},  // plain ASCII is left as typed
    };
    for (auto [typed, ascii] : toASCII) EXPECT_EQ(IDNA::toASCII(typed), ascii) << typed;
    // The byte 0xFF cannot occur in UTF-8, so the name is refused and not partly converted.
    EXPECT_FALSE(IDNA::toASCII("bad\xff.de").has_value());
    EXPECT_FALSE(IDNA::toASCII("a\u2028b.de").has_value());  // a line separator is no letter of a name

    EXPECT_EQ(IDNA::toUnicode("xn--bcher-kva.de"), "bücher.de");
    // Labels are decoded one by one, so the plain "www" passes through beside an encoded label.
    EXPECT_EQ(IDNA::toUnicode("www.xn--bcher-kva.de"), "www.bücher.de");
    EXPECT_EQ(IDNA::toUnicode("xn--r8jz45g.jp"), "例え.jp");
    EXPECT_EQ(IDNA::toUnicode("example.com"), "example.com");
    EXPECT_EQ(IDNA::toUnicode("xn--.com"), "xn--.com");  // does not decode: shown as stored
}

// Lower-casing goes beyond ASCII, as the Greek name shows. Spaces and ports are kept, so this does
// not replace HostInput::host for text a user typed.
TEST(HostInput, NormalizedHostLowerCasesAndDropsTrailingDots) {
    const std::pair<const char*, const char*> cases[] = {
        {"Example.COM.", "example.com"},
        {"example.com..", "example.com"},
        {"...", ""},
        {" Example.com:443 ", " example.com:443 "},
        {"BÜCHER.de", "bücher.de"},
        {"ΑΒΓ.gr", "αβγ.gr"},
        {"plain.example", "plain.example"},
    };
    for (const auto& [host, normalized] : cases) {
        EXPECT_EQ(HostInput::normalizedHost(host), normalized) << host;
        // The overload that takes a storage string must give the same result. The string is new
        // for each case, so nothing from an earlier host can carry over.
        std::string storage;
        EXPECT_EQ(HostInput::normalizedHost(host, storage), normalized) << host;
    }
}

TEST(HostInput, HostTakesTheHostOutOfURLsAndLeavesBareTextAsTyped) {
    struct Case {
        const char* typed;
        bool registrable;
        const char* host;
    };
    // Surrounding space is trimmed first. Text counts as a URL when it holds "/", "?" or "://";
    // its scheme, user, port, path and IPv6 brackets are then removed. When that fails, the
    // trimmed text is returned unchanged. The registrable flag affects URLs alone, and the reduced
    // name comes back in lower case, while a host that is not reduced keeps the case it was typed
    // in.
    const Case cases[] = {
        {"  Mail.Example.COM \n", false, "Mail.Example.COM"},
        {"https://user:pw@Shop.Example.com:8443/a/b?q=1#top", false, "Shop.Example.com"},
        {"Shop.Example.com:8443/a/b?q=1", false, "Shop.Example.com"},
        {"example.com:8443", true, "example.com:8443"},  // no "/", "?" or "://": as typed
        {"https://news.bbc.co.uk/sport", true, "bbc.co.uk"},
        {"https://a.b.example.com/", true, "example.com"},
        {"https://www.Shop.com.cn/x", true, "shop.com.cn"},  // the public-suffix list, not a table
        {"https://co.uk/", true, "co.uk"},                   // a suffix has no website: left whole
        {"news.bbc.co.uk", true, "news.bbc.co.uk"},          // bare names are never reduced
        {"myapp://Device.local/open", false, "Device.local"},
        {"https://[2001:db8::1]:443/x", false, "2001:db8::1"},
        {" / ", false, "/"},                                  // no host
        {"exa mple.com/x", false, "exa mple.com/x"},          // no URL holds a space
        {"example.com:http/x", false, "example.com:http/x"},  // the port is no number
        {"", false, ""},
    };
    for (const auto& [typed, registrable, host] : cases)
        EXPECT_EQ(HostInput::host(typed, registrable), host) << typed << (registrable ? " (registrable)" : "");
}

TEST(HostSuffixes, TheHostAndEachParentLongestFirstWithTheirHashes) {
    std::string deep;
    std::vector<std::string> deepSuffixes;
    // Puts each new label in front, giving "l39.l38" and so on down to "l0".
    for (int label = 0; label < 40; ++label) deep = "l" + std::to_string(label) + (deep.empty() ? "" : "." + deep);
    // Works out the expected suffixes separately by cutting after the first dot until none is
    // left, which gives 40 entries ending in "l0".
    for (std::string_view rest = deep;; rest.remove_prefix(rest.find('.') + 1)) {
        deepSuffixes.emplace_back(rest);
        if (rest.find('.') == std::string_view::npos) break;
    }
    const std::pair<std::string, std::vector<std::string>> cases[] = {
        {"a.b.example.com", {"a.b.example.com", "b.example.com", "example.com", "com"}},
        {"localhost", {"localhost"}},
        {"", {""}},
        {"a..b", {"a..b", ".b", "b"}},
        {".example", {".example", "example"}},
        {deep, deepSuffixes},  // more labels than fit without the heap
    };
    for (const auto& [host, expected] : cases) {
        SCOPED_TRACE(host);
        const HostSuffixes suffixes(host);
        ASSERT_EQ(suffixes.count(), expected.size());
        // The last suffix is the part after the final dot, so it is the one entry without a dot.
        // "a.b.example.com" has four suffixes, three of them with a dot, and "localhost" has one
        // and none.
        EXPECT_EQ(suffixes.countWithDot(), expected.size() - 1);
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(suffixes.suffix(i), expected[i]);
            // Each stored hash must equal the hash of that suffix taken alone, so that it can be
            // compared with the hash of a listed domain.
            EXPECT_EQ(suffixes.hash(i), fnv1a64(expected[i]));
        }
    }
}

TEST(HostSuffixes, IncludesExactlyTheSuffixesTheWalkVisits) {
    // A match must begin after a dot or at the start of the host, which rules out
    // "notvendor.example". Empty labels follow the same rule: "a." ends in an empty suffix after
    // its dot and so includes "", while "ab" has no dot and does not.
    const std::tuple<std::string_view, std::string_view, bool> cases[] = {
        {"ssl.vendor.example", "vendor.example", true},
        {"vendor.example", "vendor.example", true},
        {"ssl.vendor.example", "example", true},
        {"notvendor.example", "vendor.example", false},
        {"vendor.example", "ssl.vendor.example", false},
        {"vendor.example.net", "vendor.example", false},
        {"a..b", ".b", true},
        {"a.", "", true},
        {"ab", "", false},
    };
    for (const auto& [host, domain, included] : cases) {
        SCOPED_TRACE(std::string(host) + " under " + std::string(domain));
        EXPECT_EQ(HostSuffixes::includes(host, domain), included);
        // The walk must agree with includes() on each case; a difference would mean that the two
        // split a host differently.
        EXPECT_EQ(HostSuffixes::walk(host, [&](std::string_view suffix) { return suffix == domain; }), included);
    }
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
