/*
 * Checks the table that turns hosts and network owners into brands with a name, domain and colour.
 * Some tests walk the live table to hold its rules, such as one row per domain; others use fixed
 * cases for the look-ups. The host is tried first; the owner's name is the fallback, by keyword
 * and then by a brand made from the tidied name and a derived colour. A second list of imitated
 * companies answers ownership questions without labelling connections.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <stdexcept>
#include <tuple>

#include "shields/BlocklistParser.h"
#include "shields/BrandCatalog.h"

namespace tolva {
namespace {

std::optional<std::string> nameOf(const std::optional<Brand>& brand) {
    return brand ? std::optional(brand->name) : std::nullopt;
}

TEST(BrandCatalog, EveryListedDomainLabelsItsHostsWithItsOwnRow) {
    // The order matters as well as the content: owner look-ups take the first matching row, and
    // entries is indexed by position below.
    const std::vector<std::string> names{
        "Microsoft", "Cloudflare", "Google",  "Amazon",  "Apple",     "Akamai",     "Fastly",       "Meta",
        "Anthropic", "OpenAI",     "GitHub",  "Slack",   "Zoom",      "Datadog",    "Sentry",       "Zscaler",
        "Netflix",   "Spotify",    "Steam",   "Dropbox", "Adobe",     "Oracle",     "DigitalOcean", "Hetzner",
        "OVHcloud",  "X",          "Mozilla", "Docker",  "Atlassian", "Salesforce", "Citrix",
    };
    const auto& entries = BrandCatalog::entries();
    std::vector<std::string> listed;
    std::set<std::string> seen;
    for (const auto& entry : entries) {
        listed.push_back(entry.brand.name);
        EXPECT_NE(std::ranges::find(entry.suffixes, entry.brand.domain), entry.suffixes.end()) << entry.brand.name;
        for (const auto& suffix : entry.suffixes) {
            EXPECT_TRUE(seen.insert(suffix).second) << suffix << " listed twice";
            EXPECT_TRUE(BlocklistParser::isValidListName(suffix)) << suffix;
            // No other row's domain shadows this one, for the domain or a host under it.
            EXPECT_EQ(BrandCatalog::brandForHost(suffix), entry.brand) << suffix;
            EXPECT_EQ(BrandCatalog::brandForHost("edge-1." + suffix), entry.brand) << suffix;
        }
    }
    EXPECT_EQ(listed, names);
    EXPECT_EQ(entries[7].brand, (Brand{"Meta", "meta.com", 0x0866FF}));
    EXPECT_TRUE(entries[11].asnKeywords.empty());  // Slack
}

TEST(BrandCatalog, HostsMatchTheirDomainOrAnyParent) {
    // Matching goes by whole labels and ignores case and a trailing dot. So a.b.github.com falls
    // back to github.com, while badgithub.com, which merely ends in the same letters, finds
    // nothing.
    const std::pair<std::optional<std::string_view>, std::optional<std::string>> cases[] = {
        {"www.youtube.com", "Google"},
        {"a.b.github.com", "GitHub"},
        {"GITHUB.COM.", "GitHub"},
        {"github.com", "GitHub"},
        {"t.co", "X"},
        {"video.twimg.com", "X"},
        {"github.co", std::nullopt},
        {"badgithub.com", std::nullopt},
        {"com", std::nullopt},
        {"192.0.2.1", std::nullopt},
        {"[2001:db8::1]", std::nullopt},
        {"", std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto& [host, name] : cases)
        EXPECT_EQ(nameOf(BrandCatalog::brandForHost(host)), name) << host.value_or("<none>");
}

// Looks up a row by brand name, the main list before the imitated one. It returns a reference into
// the catalogue, not a copy, and throws for an unknown name so that a mistyped case fails the
// test.
const BrandCatalog::Entry& entryNamed(std::string_view name) {
    for (const auto* list : {&BrandCatalog::entries(), &BrandCatalog::imitatedEntries()}) {
        const auto found = std::ranges::find(*list, name, [](const auto& entry) { return entry.brand.name; });
        if (found != list->end()) return *found;
    }
    throw std::invalid_argument(std::string(name));
}

TEST(BrandCatalog, ImitatedCompaniesOwnTheirHostsButNeverLabelConnections) {
    std::set<std::string> seen;
    // One set covers both lists, so a domain cannot belong to a listed brand and to an imitated
    // company at once.
    for (const auto* list : {&BrandCatalog::entries(), &BrandCatalog::imitatedEntries()}) {
        for (const auto& entry : *list) {
            for (const auto& suffix : entry.suffixes) EXPECT_TRUE(seen.insert(suffix).second) << suffix;
        }
    }
    for (const auto& entry : BrandCatalog::imitatedEntries()) {
        for (const auto& suffix : entry.suffixes) EXPECT_EQ(BrandCatalog::brandForHost(suffix), std::nullopt) << suffix;
    }

    // A host is a company's own when it equals or lies under one of its domains.
    // paypal.com.example.net lies under example.net, and gouv.fr is the parent of impots.gouv.fr,
    // so both are refused.
    const std::tuple<std::string_view, std::string_view, bool> cases[] = {
        {"Google", "storage.googleapis.com", true},
        {"Google", "MAIL.GOOGLE.FR.", true},
        {"Microsoft", "outlook.office365.com", true},
        {"PayPal", "www.paypal.com", true},
        {"BNP Paribas", "mabanque.bnpparibas", true},
        {"Impots.gouv.fr", "espace.impots.gouv.fr", true},
        {"PayPal", "paypal.com.example.net", false},
        {"PayPal", "mypaypal.com", false},
        {"Google", "paypal.com", false},
        {"Impots.gouv.fr", "gouv.fr", false},
        {"PayPal", "", false},
    };
    for (const auto& [name, host, own] : cases) EXPECT_EQ(BrandCatalog::isOwnHost(entryNamed(name), host), own) << host;
}

TEST(BrandCatalog, NameKeywordsShowTheDomainTheyName) {
    std::map<std::string_view, std::pair<std::string_view, std::string>> keywords;
    for (const auto& keyword : BrandCatalog::nameKeywords()) {
        // try_emplace leaves an existing key alone and returns false, which is how a repeated
        // keyword shows up.
        EXPECT_TRUE(keywords.try_emplace(keyword.keyword, keyword.domain, keyword.entry->brand.name).second)
            << keyword.keyword << " listed twice";
        EXPECT_NE(std::ranges::find(keyword.entry->suffixes, keyword.domain), keyword.entry->suffixes.end())
            << keyword.keyword;
    }
    const std::tuple<std::string_view, std::string_view, std::string_view> cases[] = {
        {"gmail", "gmail.com", "Google"},
        {"icloud", "icloud.com", "Apple"},
        {"instagram", "instagram.com", "Meta"},
        {"creditagricole", "credit-agricole.fr", "Crédit Agricole"},
        {"bnpparibas", "bnpparibas", "BNP Paribas"},
        {"impots", "impots.gouv.fr", "Impots.gouv.fr"},
    };
    for (const auto& [keyword, domain, company] : cases) {
        // The assertion has to come first, because operator[] would insert an empty pair for a
        // missing keyword.
        ASSERT_TRUE(keywords.contains(keyword)) << keyword;
        EXPECT_EQ(keywords[keyword], std::pair(domain, std::string(company))) << keyword;
    }
}

TEST(BrandCatalog, NetworkOwnersMatchKeywordsInTableOrderElseGetAMadeUpBrand) {
    // Keywords match without regard to case but not inside a longer word: Applebee's keeps its own
    // name and does not become Apple. Akamai for Microsoft matches rows 5 and 0, counted from
    // zero, and row 0 wins.
    const std::pair<std::string_view, std::string> cases[] = {
        {"Microsoft Corporation", "Microsoft"},
        {"AKAMAI-AS", "Akamai"},
        {"Akamai for Microsoft", "Microsoft"},  // the earlier row wins
        {"OVH SAS", "OVHcloud"},
        {"Apple Inc.", "Apple"},
        {"Applebee's", "Applebee's"},
        {"VALVE-CORPORATION", "Steam"},
    };
    for (const auto& [owner, name] : cases)
        EXPECT_EQ(nameOf(BrandCatalog::brandForASNOrganization(owner)), name) << owner;

    // No row matches, so the brand is made up: the display name drops -7922, the domain stays
    // empty and the colour is derived from Comcast, the same value as in the colour test.
    EXPECT_EQ(BrandCatalog::brandForASNOrganization("COMCAST-7922"), (Brand{"Comcast", "", 0xC5ABAC}));
    EXPECT_EQ(BrandCatalog::brandForASNOrganization("Example Telecom"),
              BrandCatalog::brandForASNOrganization("Example Telecom"));
    EXPECT_EQ(BrandCatalog::brandForASNOrganization(""), std::nullopt);
    EXPECT_EQ(BrandCatalog::brandForASNOrganization(std::nullopt), std::nullopt);

    EXPECT_EQ(nameOf(BrandCatalog::brand("api.openai.com", "Cloudflare, Inc.")), "OpenAI");
    EXPECT_EQ(nameOf(BrandCatalog::brand("unknown.example", "Cloudflare, Inc.")), "Cloudflare");
    EXPECT_EQ(BrandCatalog::brand("unknown.example", std::nullopt), std::nullopt);
}

TEST(BrandCatalog, OrganizationDisplayNames) {
    // Legal endings go one at a time in a fixed order. Big Corp. Inc loses Inc and then Corp., but
    // Hosting Ltd. GmbH loses only GmbH, because Ltd. had its turn while it was not yet last. ABC
    // and the mixed-case Level3 keep their letters, while COMCAST is recased.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"OVH SAS", "OVH"},
        {"Example Networks, Inc.", "Example Networks"},
        {"DEUTSCHE TELEKOM AG", "Deutsche Telekom Ag"},
        {"ABC", "ABC"},
        {"Level3", "Level3"},
        {"COMCAST-7922", "Comcast"},
        {"CHINANET-", "Chinanet"},
        {"AS-CHOOPA", "As-choopa"},             // words are separated by white space only
        {"Hosting Ltd. GmbH", "Hosting Ltd."},  // each ending is tried once, in order
        {"Big Corp. Inc", "Big"},
        {"", ""},
    };
    for (const auto& [owner, display] : cases)
        EXPECT_EQ(BrandCatalog::organizationDisplayName(owner), display) << owner;
}

TEST(BrandCatalog, DerivedColoursStayMidTone) {
    EXPECT_EQ(BrandCatalog::derivedColor(""), 0xA57D7Cu);
    EXPECT_EQ(BrandCatalog::derivedColor("Comcast"), 0xC5ABACu);
    for (const char* name : {"a", "Hetzner Online", "Zürich Net", "1&1"}) {
        const std::uint32_t color = BrandCatalog::derivedColor(name);
        // The shifts pick the low, middle and high bytes. For 0xC5ABAC they give 0xAC, 0xAB and
        // 0xC5, all within 0x60 to 0xDF.
        for (const int shift : {0, 8, 16}) {
            const std::uint32_t channel = (color >> shift) & 0xFF;
            EXPECT_TRUE(channel >= 0x60 && channel <= 0xDF) << name;
        }
    }
}

TEST(Brand, InitialsFromTheFirstTwoWordsOrTheFirstTwoCharacters) {
    // A single word gives its first two characters, and so does text with no word in it, such as
    // --. AT&T Services gives AT and not AS, as the ampersand already ends the first word. Letters
    // are taken and capitalised as characters, not bytes, so é becomes É.
    const std::pair<std::string, std::string> cases[] = {
        {"Deutsche Telekom", "DT"}, {"GitHub", "GI"}, {"X", "X"},
        {"AT&T Services", "AT"},    {"ovh", "OV"},    {"3 Mobile", "3M"},
        {"éclair bleu", "ÉB"},      {"", ""},         {"--", "--"},
    };
    for (const auto& [name, initials] : cases) EXPECT_EQ((Brand{name, "", 0}).initials(), initials) << name;
}

}  // namespace
}  // namespace tolva
