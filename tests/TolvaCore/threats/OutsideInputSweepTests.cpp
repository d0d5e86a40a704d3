#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

#include "foundation/Text.h"
#include "json/JSON.h"
#include "risk/IPv4Set.h"
#include "shields/BlocklistParser.h"
#include "support/Fixtures.h"
#include "threats/CISAKEV.h"
#include "threats/NVD.h"
#include "threats/SafeBrowsing.h"
#include "threats/ThreatIndex.h"

// Every reader of downloaded text is fed each fixture cut at every length and copies with random
// bytes overwritten. Besides not crashing or reading past the input (the sanitizer build runs
// this), none may read more than the text holds: feeds and block lists are read line by line,
// so a cut or damaged one gives only what its whole lines also give in the intact file, plus
// what the cut or damaged lines give on their own; a JSON answer is read whole or not at all.
namespace tolva {
namespace {

using Entries = std::set<std::string>;

const char* const lineFeeds[] = {"threats/feeds/urlhaus.txt",       "threats/feeds/spamhaus-drop.txt",
                                 "threats/feeds/openphish.txt",     "threats/feeds/feodo.txt",
                                 "threats/feeds/phishing-army.txt", "threats/kev.json"};

// What the line readers take from the text: the index entries of each built-in feed's format
// ("name/address/range text feed") and the block-list names.
Entries entries(std::string_view text) {
    ThreatIndex index;
    for (const auto& feed : ThreatFeed::builtIn()) index.build(text, feed);
    Entries result;
    for (const auto& [name, hits] : index.domains) {
        for (const auto& hit : hits) result.insert("name " + name + " " + hit.feedID);
    }
    for (const auto& [address, hits] : index.ips) {
        for (const auto& hit : hits) result.insert("address " + address + " " + hit.feedID);
    }
    for (const auto& entry : index.cidrs) result.insert("range " + entry.range.description() + " " + entry.hit.feedID);
    for (const auto& name : BlocklistParser::parse(text)) result.insert("listed " + name);
    return result;
}

// What the line readers take from `text` and not from `allowed`; an address set's ranges are
// merged, so they are compared address by address.
std::vector<std::string> readBeyond(std::string_view text, std::string_view allowed) {
    std::vector<std::string> extra;
    std::ranges::set_difference(entries(text), entries(allowed), std::back_inserter(extra));
    const auto set = IPv4Set::parse(text);
    const auto allowedSet = IPv4Set::parse(allowed);
    const auto allowedRanges = allowedSet.ranges.ipv4Intervals();
    for (const auto& range : set.ranges.ipv4Intervals()) {
        const auto holder =
            std::ranges::upper_bound(allowedRanges, range.first, {}, &AddressRangeSet::IPv4Interval::first);
        if (holder == allowedRanges.begin() || std::prev(holder)->last < range.last) {
            extra.push_back("netset range from " + std::to_string(range.first));
        }
    }
    return extra;
}

std::string lastLine(std::string_view text) {
    std::string_view last;
    text::forEachNonEmptyLine(text, [&](std::string_view line) { last = line; });
    return std::string(last);
}

// The lines of `damaged` that `original` does not hold, one a line.
std::string changedLines(std::string_view damaged, std::string_view original) {
    std::set<std::string_view> intact;
    text::forEachNonEmptyLine(original, [&](std::string_view line) { intact.insert(line); });
    std::string changed;
    text::forEachNonEmptyLine(damaged, [&](std::string_view line) {
        if (!intact.contains(line)) changed.append(line).append("\n");
    });
    return changed;
}

std::string damaged(std::string text, std::mt19937& random) {
    for (int i = 0; i < 8; ++i) text[random() % text.size()] = static_cast<char>(random() % 256);
    return text;
}

TEST(OutsideInput, ACutFeedGivesItsWholeLinesAsTheFullFeedDoesAndItsCutLineAlone) {
    for (const char* name : lineFeeds) {
        const std::string text = testing::fixtureText(name);
        for (std::size_t length = 0; length <= text.size(); ++length) {
            const std::string_view cut = std::string_view(text).substr(0, length);
            const auto extra = readBeyond(cut, text + "\n" + lastLine(cut));
            EXPECT_TRUE(extra.empty()) << name << " cut at " << length << ": " << extra.front();
        }
        // The block-list reader keeps order, so the names of a cut list lead those of the whole.
        const auto names = BlocklistParser::parse(text);
        for (std::size_t length = 0; length <= text.size(); ++length) {
            const auto cut = std::string_view(text).substr(0, length);
            auto cutNames = BlocklistParser::parse(cut);
            if (!cutNames.empty() && BlocklistParser::parse(lastLine(cut)) == std::vector{cutNames.back()}) {
                cutNames.pop_back();
            }
            ASSERT_LE(cutNames.size(), names.size()) << name << " cut at " << length;
            EXPECT_TRUE(std::equal(cutNames.begin(), cutNames.end(), names.begin())) << name << " cut at " << length;
        }
    }
}

TEST(OutsideInput, DamagedBytesChangeOnlyWhatTheirOwnLinesGive) {
    std::mt19937 random(20240611);
    for (const char* name : lineFeeds) {
        const std::string text = testing::fixtureText(name);
        for (int round = 0; round < 50; ++round) {
            const std::string copy = damaged(text, random);
            const auto extra = readBeyond(copy, text + "\n" + changedLines(copy, text));
            EXPECT_TRUE(extra.empty()) << name << " round " << round << ": " << extra.front();
        }
    }
}

// An answer as the Safe Browsing service sends it: two hosts, one named twice.
constexpr std::string_view safeBrowsingAnswer = R"({
  "matches": [
    {"threatType": "MALWARE", "platformType": "ANY_PLATFORM", "threat": {"url": "http://bad.example/"},
     "cacheDuration": "300s", "threatEntryType": "URL"},
    {"threatType": "SOCIAL_ENGINEERING", "platformType": "ANY_PLATFORM", "threat": {"url": "http://bad.example/"},
     "cacheDuration": "300s", "threatEntryType": "URL"},
    {"threatType": "UNWANTED_SOFTWARE", "platformType": "ANY_PLATFORM", "threat": {"url": "http://evil.example/"},
     "cacheDuration": "300s", "threatEntryType": "URL"}
  ]
}
)";

// How many entries each JSON reader takes from the text.
struct AnswerCounts {
    std::size_t cves = 0;
    std::size_t exploited = 0;
    std::size_t threatTypes = 0;
    friend bool operator==(const AnswerCounts&, const AnswerCounts&) = default;
};

AnswerCounts answerCounts(std::string_view text) {
    AnswerCounts counts{NVD::parseResponse(JSON::bytesOf(text)).size(), CISAKEV::parse(JSON::bytesOf(text)).size()};
    for (const auto& [host, types] : SafeBrowsing::parse(JSON::bytesOf(text))) counts.threatTypes += types.size();
    return counts;
}

TEST(OutsideInput, AJSONAnswerIsReadWholeOrNotAtAllAndDamageNeverAddsEntries) {
    std::mt19937 random(20240612);
    const std::string answers[] = {testing::fixtureText("threats/nvd-cves.json"),
                                   testing::fixtureText("threats/kev.json"), std::string(safeBrowsingAnswer)};
    for (const std::string& text : answers) {
        const AnswerCounts full = answerCounts(text);
        ASSERT_NE(full, AnswerCounts{});
        const std::size_t end = text.find_last_not_of(" \r\n\t") + 1;
        for (std::size_t length = 0; length <= text.size(); ++length) {
            EXPECT_EQ(answerCounts(std::string_view(text).substr(0, length)), length < end ? AnswerCounts{} : full)
                << "cut at " << length;
        }
        for (int round = 0; round < 100; ++round) {
            const AnswerCounts read = answerCounts(damaged(text, random));
            EXPECT_LE(read.cves, full.cves);
            EXPECT_LE(read.exploited, full.exploited);
            EXPECT_LE(read.threatTypes, full.threatTypes);
        }
    }
}

}  // namespace
}  // namespace tolva
