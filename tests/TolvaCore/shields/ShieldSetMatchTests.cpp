/*
 * Checks which shield, if any, a host is blocked by, and how other browsers are recognised by
 * identifier or in text. Matching looks up the hash of the whole host and then of each parent with
 * at least two labels. The earliest declared shield wins, and a hit in the guard comes last,
 * reported under the first listed shield that activates it. Random sets compare the real matcher
 * with a slow one written straight from those rules.
 */
#include <gtest/gtest.h>

#include <random>

#include "foundation/Hashing.h"
#include "shields/ShieldSet.h"

namespace tolva {
namespace {

DomainHashSet names(std::vector<std::string> hosts) { return DomainHashSet::fromNames(hosts); }

TEST(ShieldSetMatch, WalksTheHostAndItsParentsButNeverTheLastLabel) {
    // The set holds com, x and the address literals on purpose. Without them a wrong look-up of a
    // last label or an address would find nothing and the test would pass anyway.
    const ShieldSet set({{Shield::nsfw, names({"example.com", "192.0.2.7", "2001:db8::1", "[2001:db8::1]"})},
                         {Shield::drugs, DomainHashSet{{fnv1a64("com"), fnv1a64("x")}}}},
                        {});
    const std::pair<std::optional<std::string_view>, std::optional<Shield>> cases[] = {
        {"example.com", Shield::nsfw},
        {"ads.example.com", Shield::nsfw},
        {"a.b.example.com", Shield::nsfw},
        {"Example.COM.", Shield::nsfw},
        {"example.co", std::nullopt},
        {"notexample.com", std::nullopt},
        {"com", std::nullopt},  // the list holds "com", but a last label is never looked up
        {"x", std::nullopt},
        {"other.org", std::nullopt},
        {"192.0.2.7", std::nullopt},  // address literals are no names, even when listed
        {"2001:db8::1", std::nullopt},
        {"[2001:db8::1]", std::nullopt},
        {" 192.0.2.7 ", std::nullopt},
        {"", std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto& [host, shield] : cases) EXPECT_EQ(set.match(host), shield) << host.value_or("<none>");
}

TEST(ShieldSetMatch, EarlierShieldsWinAndTheGuardBlocksForTheFirstActivatingShield) {
    const auto guard = names({"dns.example.net"});
    // Gambling wins although socialMedia is written first and lists the same name: the declared
    // order of the shields counts, not the order given here.
    const ShieldSet both(
        {{Shield::socialMedia, names({"shared.example"})}, {Shield::gambling, names({"shared.example"})}}, {});
    EXPECT_EQ(both.match("www.shared.example"), Shield::gambling);

    const ShieldSet adsOnly({{Shield::adsTrackers, names({"ads.example"})}}, guard);
    EXPECT_EQ(adsOnly.match("dns.example.net"), std::nullopt);

    const ShieldSet guarded({{Shield::socialMedia, names({"social.example"})},
                             {Shield::adsTrackers, names({"ads.example"})},
                             {Shield::nsfw, names({"adult.example"})}},
                            guard);
    // The name is in no shield's own list; the guard blocks it and nsfw answers for it.
    EXPECT_EQ(guarded.match("dns.example.net"), Shield::nsfw);
    EXPECT_EQ(guarded.match("east.dns.example.net"), Shield::nsfw);
    EXPECT_EQ(guarded.match("social.example"), Shield::socialMedia);

    // A decoded set may carry a guard with no activating shield; the guard alone blocks nothing.
    const auto decoded = ShieldSet::decode(ShieldSet({{Shield::nsfw, names({"a.example"})}}, guard).encode());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->restricted(std::vector{Shield::nsfw}).match("dns.example.net"), Shield::nsfw);
    EXPECT_EQ(decoded->restricted({}).match("dns.example.net"), std::nullopt);
}

// The plain reading: each shield's list walked on its own, in declared order, then the guard.
std::optional<Shield> walkEachListInTurn(const ShieldSet& set, std::string_view host) {
    // Tests the host, then each parent, and stops before the last label: a.b.com gives a.b.com and
    // b.com, never com. It does not normalise, so the host has to be in lower case without a
    // trailing dot, as the ones below are.
    const auto walkHits = [&](const DomainHashSet& list) {
        for (std::string_view rest = host; rest.find('.') != std::string_view::npos;
             rest.remove_prefix(rest.find('.') + 1)) {
            if (list.contains(fnv1a64(rest))) return true;
        }
        return false;
    };
    for (const auto& [shield, list] : set.lists()) {
        if (walkHits(list)) return shield;
    }
    // The guard comes after every list, so a shield that names the host itself is reported first.
    if (set.bypassGuard().isEmpty() || !walkHits(set.bypassGuard())) return std::nullopt;
    for (const auto& [shield, list] : set.lists()) {
        if (Shields::activatesBypassGuard(shield)) return shield;
    }
    return std::nullopt;
}

TEST(ShieldSetMatch, AgreesWithWalkingEachListInTurn) {
    // Hosts that share suffixes, and lists that hold pieces of them, so that several shields and
    // the guard often match one host at different depths.
    const std::vector<std::string> labels{"a", "b", "ads", "cdn", "example", "com", "net"};
    std::mt19937 random(11);
    const auto pick = [&](const auto& from) { return from[random() % from.size()]; };
    // Drops up to two leading labels but keeps at least one, so lists can also hold a bare last
    // label, which must not match.
    const auto parentOf = [&](std::string host) {
        for (int n = random() % 3; n > 0 && host.find('.') != std::string::npos; --n) host.erase(0, host.find('.') + 1);
        return host;
    };
    for (int round = 0; round < 300; ++round) {
        std::vector<std::string> pool;
        for (int i = 0; i < 8; ++i) {
            std::string host = pick(labels);
            for (int n = 1 + random() % 4; n > 0; --n) host += "." + pick(labels);
            pool.push_back(host);
        }
        ShieldSet::Lists lists;
        for (const Shield shield : allCases<Shield>()) {
            // About a third of the shields are left out, and others get an empty list, since the
            // draw below may be 0.
            if (random() % 3 == 0) continue;
            std::vector<std::string> hosts;
            for (int n = random() % 4; n > 0; --n) hosts.push_back(parentOf(pick(pool)));
            lists.emplace(shield, DomainHashSet::fromNames(hosts));
        }
        const ShieldSet set(std::move(lists), names({parentOf(pick(pool))}));
        for (const auto& host : pool) ASSERT_EQ(set.match(host), walkEachListInTurn(set, host)) << host;
    }
}

TEST(ShieldSetMatch, TheEmptySetMatchesNothing) {
    for (const char* host : {"example.com", "a.b.c", "", "com"})
        EXPECT_EQ(ShieldSet::empty().match(host), std::nullopt);
}

TEST(OtherBrowsers, RecognisesBrowsersAndTheirHelpersByIdentifier) {
    // A shared beginning is not enough: chromium matches but chromium-common does not, and
    // org.mozilla is refused although org.mozilla.firefox matches. A helper may add a further part
    // after a dot, as in com.brave.Browser.Renderer.
    const std::pair<std::optional<std::string_view>, bool> cases[] = {
        {"google-chrome-stable", true},  // packages
        {"chromium", true},
        {"firefox", true},
        {"brave-browser", true},
        {"org.mozilla.firefox", true},  // Flatpak applications
        {"com.brave.Browser.Renderer", true},
        {"org.chromium.Chromium", true},
        {"opera", true},         // snaps
        {"firefox-esr", false},  // the system's own browser
        {"chromium-common", false},
        {"com.google.chrome", false},
        {"com.google.ChromeX", false},
        {"org.mozilla", false},
        {"curl", false},
        {"", false},
        {std::nullopt, false},
    };
    for (const auto& [id, expected] : cases) EXPECT_EQ(Shields::isOtherBrowser(id), expected) << id.value_or("<none>");
}

TEST(OtherBrowsers, NoticesABrowserNamedAsAWord) {
    // A browser's name has to stand as a word of its own, whatever its case. Hyphens, digits and
    // punctuation end a word, so tor2browser counts; further letters do not, so chromebook and
    // torrent are ignored.
    const std::pair<const char*, bool> cases[] = {
        {"Block Chrome!", true},
        {"use microsoft-edge", true},
        {"tor2browser", true},
        {"TOR BROWSER please", true},
        {"only Firefox", true},
        {"chromebook", false},
        {"torrent", false},
        {"ArcGIS", false},
        {"chrom\u00E9", false},
        {"chrome\u0301", false},  // a combining accent belongs to its letter
        {"", false},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(Shields::mentionsOtherBrowser(text), expected) << text;
}

}  // namespace
}  // namespace tolva
