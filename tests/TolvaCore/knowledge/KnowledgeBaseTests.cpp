/*
 * Checks the built-in table of concepts, vendors, techniques and feeds, and the lookups that run
 * over it. A host is matched to vendors by its domain or a parent domain, and to concepts through
 * the vendor found or through words in the name. vendorConcepts uses the vendor part alone, while
 * match combines a host, framework references and feed names into one list without repeats.
 * Results are compared by id and in order, so the order of entries is part of what is tested.
 */
#include "knowledge/KnowledgeBase.h"

#include <gtest/gtest.h>

#include "risk/FrameworkRef.h"

namespace tolva {
namespace {

// Reduces entries to their ids in the same order, so that a failed comparison prints short names
// instead of whole entries.
std::vector<std::string> ids(const std::vector<KnowledgeEntry>& entries) {
    std::vector<std::string> result;
    for (const KnowledgeEntry& entry : entries) result.push_back(entry.id);
    return result;
}

// The list is the four groups end to end: 4 concepts, 16 vendors, 18 framework entries and 8
// feeds, 46 in all. A new entry has to be added here at the same position.
TEST(KnowledgeBase, HoldsTheFortySixEntriesInOrder) {
    const std::vector<std::string> expected{"concept.telemetry",
                                            "concept.ads",
                                            "concept.tracking",
                                            "concept.crashReports",
                                            "vendor.google-ads",
                                            "vendor.firebase-analytics",
                                            "vendor.microsoft-diagnostics",
                                            "vendor.mozilla-telemetry",
                                            "vendor.sentry",
                                            "vendor.crashlytics",
                                            "vendor.amplitude",
                                            "vendor.mixpanel",
                                            "vendor.appsflyer",
                                            "vendor.adjust",
                                            "vendor.hotjar",
                                            "vendor.fullstory",
                                            "vendor.clarity",
                                            "vendor.comscore",
                                            "vendor.datadog",
                                            "vendor.newrelic",
                                            "framework.T1071",
                                            "framework.T1071.004",
                                            "framework.T1568.002",
                                            "framework.T1571",
                                            "framework.T1041",
                                            "framework.T1567",
                                            "framework.T1566",
                                            "framework.T1105",
                                            "framework.T1090",
                                            "framework.T1203",
                                            "framework.AML.T0057",
                                            "framework.AML.T0024",
                                            "framework.AML.T0086",
                                            "framework.A02:2021",
                                            "framework.A06:2021",
                                            "framework.A08:2021",
                                            "framework.Transfers",
                                            "framework.Traceurs",
                                            "feed.urlhaus",
                                            "feed.threatfox",
                                            "feed.feodo",
                                            "feed.spamhaus-drop",
                                            "feed.phishing-army",
                                            "feed.openphish",
                                            "feed.firehol-proxies",
                                            "feed.tor-exits"};
    EXPECT_EQ(ids(KnowledgeBase::all()), expected);

    // One count for each vendor, in the order of vendors(): the first, vendor.google-ads, has 4
    // domains and the fifth, vendor.sentry, has 1. The loop runs over vendors() and indexes this
    // list unchecked, so a new vendor needs its count here at the same place.
    const std::vector<std::size_t> domainCounts{4, 3, 3, 1, 1, 1, 1, 1, 2, 2, 2, 1, 1, 1, 3, 2};
    for (std::size_t i = 0; i < KnowledgeBase::vendors().size(); ++i) {
        const KnowledgeEntry& vendor = KnowledgeBase::vendors()[i];
        EXPECT_EQ(vendor.domains.size(), domainCounts[i]) << vendor.id;
        EXPECT_EQ(vendor.concepts.size(), 1U) << vendor.id;
        EXPECT_GE(vendor.sends.size(), 2U) << vendor.id;
        EXPECT_LE(vendor.sends.size(), 4U) << vendor.id;
        // Both texts are optional in an entry, since concepts and other groups share the type, but
        // a vendor must have them.
        EXPECT_TRUE(vendor.whyBlock && vendor.ifBlocked) << vendor.id;
    }
    for (const KnowledgeEntry& entry : KnowledgeBase::all()) EXPECT_TRUE(entry.source) << entry.id;
    EXPECT_EQ(KnowledgeBase::techniques()[0].title,
              "MITRE ATT&CK T1071 Application Layer Protocol (command and control)");
    // The technique's source must be the same link as that of the first framework reference, so
    // the two tables cannot drift apart here.
    EXPECT_EQ(KnowledgeBase::techniques()[0].source, FrameworkRef::all()[0].url);
}

TEST(KnowledgeBase, TextsNameThisSystemNotAnother) {
    for (const KnowledgeEntry& entry : KnowledgeBase::all()) {
        // Starts from a copy of the sends list, so that the remaining texts can be added and all
        // of them searched in one loop. An absent optional text counts as empty and matches
        // nothing.
        std::vector<std::string> texts = entry.sends;
        texts.insert(texts.end(),
                     {entry.title, entry.summary, entry.whyBlock.value_or(""), entry.ifBlocked.value_or("")});
        for (const auto& text : texts) {
            EXPECT_EQ(text.find("macOS"), std::string::npos) << entry.id << ": " << text;
            // The search is case-sensitive, so this does not cover the lower-case spelling checked
            // just before. It also rejects any word that begins with these three letters, such as
            // "Machine".
            EXPECT_EQ(text.find("Mac"), std::string::npos) << entry.id << ": " << text;
        }
    }
}

TEST(KnowledgeBase, FactJoinsSendsAndMakesEmDashes) {
    // With sends present, the fact gains a second sentence: the items are joined by semicolons and
    // closed with a full stop.
    EXPECT_EQ(KnowledgeBase::concepts()[1].fact(),
              "Advertising: Servers that choose, show and measure ads. It usually sends: An advertising ID or cookie "
              "that recognises you; The app or page you're using; Your approximate location, worked out from your IP "
              "address; Your device, system and language.");
    KnowledgeEntry entry;
    entry.title = "A";
    entry.summary = "one - two";
    // Without sends the second sentence is left out and no full stop is added; the spaced hyphen
    // becomes an em dash.
    EXPECT_EQ(entry.fact(), "A: one \u2014 two");
}

TEST(KnowledgeBase, EntriesForHost) {
    struct Case {
        const char* host;
        std::vector<std::string> ids;
    };
    // Case and a trailing dot do not matter, and a domain matches only at a dot, so notsentry.io
    // is not sentry.io. Vendors come first, then their concepts, then concepts found from words in
    // the name: crash.app-measurement.com gives the vendor, its tracking concept, and crashReports
    // for "crash". An address has no words to match and yields nothing.
    const Case cases[] = {
        {"DoubleClick.NET.", {"vendor.google-ads", "concept.ads"}},
        {"ssl.sentry.io", {"vendor.sentry", "concept.crashReports"}},
        {"notsentry.io", {}},
        {"crash.app-measurement.com", {"vendor.firebase-analytics", "concept.tracking", "concept.crashReports"}},
        {"ads.example.com", {"concept.ads"}},
        {"login.push.example.com", {}},
        {"192.0.2.7", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(ids(KnowledgeBase::entriesForHost(c.host)), c.ids) << c.host;
}

TEST(KnowledgeBase, VendorConceptsComeFromTheHostOrAParentDomain) {
    using enum HostConcept;
    // A match walks from the host up towards its parents, never down: stats.g.doubleclick.net
    // finds doubleclick.net, but data.microsoft.com does not find a longer vendor domain beneath
    // it. Empty leading and trailing labels are ignored, as in ".sentry.io".
    const std::pair<const char*, HostConceptSet> cases[] = {
        {"DoubleClick.NET.", {ads}},
        {"stats.g.doubleclick.net", {ads}},
        {"x.browser.events.data.msn.com", {telemetry}},
        {".sentry.io", {crashReports}},
        {"notdoubleclick.net", {}},
        {"doubleclick.net.example", {}},
        {"data.microsoft.com", {}},  // the parent of a vendor domain
        {"net", {}},
        {"ads.example.com", {}},  // a name's words are not a vendor's
        {"", {}},
    };
    for (const auto& [host, concepts] : cases) EXPECT_EQ(KnowledgeBase::vendorConcepts(host), concepts) << host;
}

TEST(KnowledgeBase, MatchKeepsEachEntryOnceAtItsFirstPlace) {
    EXPECT_TRUE(KnowledgeBase::match(std::nullopt, {}, {}).empty());
    // A reference whose id is in no entry; it must be skipped without disturbing the ones around
    // it.
    const FrameworkRef unknown{"MITRE ATT&CK", "T9999", "Nothing", URL::fixed("https://example.com/")};
    const auto found =
        KnowledgeBase::match("sentry.io", {FrameworkRef::attackDNS(), unknown, FrameworkRef::attackDNS()},
                             {"tor-exits", "No such feed", "Tor exit list", "URLhaus malware hosts"});
    // Entries from the host come first, then those from references, then feeds. Within each group
    // the order is that of the arguments, not of the table, which is why tor-exits stands before
    // urlhaus here. Feeds may be given by id or by title, and the repeated DNS reference leaves
    // one entry.
    EXPECT_EQ(ids(found), (std::vector<std::string>{"vendor.sentry", "concept.crashReports", "framework.T1071.004",
                                                    "feed.tor-exits", "feed.urlhaus"}));
}

}  // namespace
}  // namespace tolva
