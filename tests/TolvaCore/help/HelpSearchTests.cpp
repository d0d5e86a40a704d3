#include <gtest/gtest.h>

#include <map>

#include "help/HelpCatalog.h"
#include "help/HelpSearch.h"

namespace tolva {
namespace {

using Hit = HelpSearch::Hit;
using Hits = std::vector<Hit>;
using Item = HelpSearch::Item;

HelpSearch wordsOnly(const std::vector<Item>& items) {
    return HelpSearch(items, HelpSearch::wordNeighbors, HelpSearch::sentenceVector);
}

// Scores are sums of products of the ranking's constants; compare them to a few ulps.
void expectHits(const Hits& got, const Hits& expected, std::string_view query) {
    ASSERT_EQ(got.size(), expected.size()) << query;
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].id, expected[i].id) << query;
        EXPECT_DOUBLE_EQ(got[i].score, expected[i].score) << query << " " << got[i].id;
    }
}

TEST(HelpSearch, StemsPluralsAndVerbForms) {
    const std::pair<std::string_view, std::string_view> stems[] = {
        {"policies", "policy"}, {"flies", "fly"},       {"blocking", "block"}, {"thing", "thing"},  // "th" is too short
        {"bring", "bring"},     {"matches", "match"},   {"wishes", "wish"},    {"boxes", "box"},
        {"updates", "update"},  {"address", "address"}, {"class", "class"},    {"rated", "rat"},
        {"apps", "app"},        {"ties", "tie"},        {"boss", "boss"},      {"used", "used"},
        {"red", "red"},         {"cafés", "café"},      {"does", "doe"},       {"язык", "язык"},
    };
    for (const auto& [word, stem] : stems) EXPECT_EQ(HelpSearch::stem(word), stem) << word;
    EXPECT_EQ(HelpSearch::tokenize("Blocking APPS, policies & Wi-Fi"),
              (std::vector<std::string>{"block", "app", "policy", "wi", "fi"}));
}

TEST(HelpSearch, MeasuresCosinesAndSingleEdits) {
    using Vector = std::vector<double>;
    const std::tuple<Vector, Vector, double> cosines[] = {
        {{1, 0}, {1, 0}, 1}, {{1, 0}, {0, 1}, 0}, {{1, 0}, {-2, 0}, -1}, {{1, 1}, {3, 3}, 1},
        {{1, 2}, {1}, 0},    {{}, {}, 0},         {{0, 0}, {1, 1}, 0},
    };
    for (const auto& [a, b, cosine] : cosines) EXPECT_DOUBLE_EQ(HelpSearch::cosine(a, b), cosine);

    const std::tuple<std::string_view, std::string_view, bool> edits[] = {
        {"rules", "rules", true},     {"rules", "ruler", true}, {"rules", "rule", true},    {"rule", "rules", true},
        {"rules", "rulse", false},    {"block", "black", true}, {"block", "blacks", false}, {"", "a", true},
        {"cafe\u0301", "cafe", true},  // a letter with its mark is one character
    };
    for (const auto& [a, b, near] : edits) EXPECT_EQ(HelpSearch::isOneEditApart(a, b), near) << a << " " << b;
}

TEST(HelpSearch, RanksTitleMatchesAboveBodyMatches) {
    const HelpSearch search = wordsOnly({{"rules", "App rules", "Allow or block apps."},
                                         {"network", "Network", "Rules for the network."},
                                         {"echo", "Block", "block block"}});
    // A title word counts 1.6 and a body word 1.0; both match all content words (coverage 1.5).
    expectHits(search.search("rules", 12), {{"rules", 2.4}, {"network", 1.5}}, "rules");
    expectHits(search.search("Apps", 12), {{"rules", 2.4}}, "apps");  // the four-letter rule drops the s
    // A word in the title and in the body counts once, with the title's factor.
    expectHits(search.search("blocking", 12), {{"echo", 2.4}, {"rules", 1.5}}, "blocking");
    for (const std::string_view nothing : {"", " ,;- ", "zebra"}) EXPECT_TRUE(search.search(nothing, 12).empty());
}

TEST(HelpSearch, RewardsTopicsThatMatchEveryContentWord) {
    const HelpSearch search = wordsOnly({{"half", "Block", ""}, {"whole", "Block app", ""}});
    expectHits(search.search("block app", 12), {{"whole", 4.8}, {"half", 1.6}}, "block app");
    // Stop words ("does" and "this" too, though their stems are "doe" and "thi") are no content words.
    expectHits(search.search("how does this block", 12), {{"half", 2.4}, {"whole", 2.4}}, "how does this block");
}

TEST(HelpSearch, MatchesPrefixesAndWordsOneEditAway) {
    const HelpSearch search = wordsOnly({{"net", "Network", ""}});
    const std::pair<std::string_view, bool> queries[] = {
        {"netw", true}, {"net", false}, {"netwrk", true}, {"nitwork", true}, {"networks", true}, {"nitwrk", false},
    };
    for (const auto& [query, found] : queries) EXPECT_EQ(search.search(query, 12).size(), found ? 1u : 0u) << query;
}

TEST(HelpSearch, ExpandsContentWordsByTheirNearNeighbours) {
    std::vector<std::string> asked;
    const HelpSearch::Neighbors neighbors = [&](std::string_view word) {
        asked.emplace_back(word);
        return std::vector<HelpSearch::Neighbor>{
            {"Blocking", 0.9},                    // stems to the query word itself
            {"Deny list", 0.8}, {"refuse", 0.5},  // too far
            {"qa", 0.9},        {"qb", 0.9},     {"qc", 0.9},
            {"qd", 0.9},        {"qe", 0.9},     {"refusal", 0.9},  // ninth: never used
        };
    };
    const HelpSearch search({{"deny", "Deny rules", ""}, {"refuse", "Refuse", "refusal"}, {"echo", "Blocking", ""}},
                            neighbors, HelpSearch::sentenceVector);
    EXPECT_TRUE(asked.empty());  // building the index asks nothing

    // "deny" comes in at 0.8 × 0.75, in the title: 0.96, then the coverage of 1.5.
    expectHits(search.search("block", 12), {{"echo", 2.4}, {"deny", 1.44}}, "block");
    EXPECT_EQ(asked, std::vector<std::string>{"block"});

    // Short words and stop words are not expanded; a repeated word is asked again.
    asked.clear();
    search.search("the ip block blocks", 12);
    EXPECT_EQ(asked, (std::vector<std::string>{"block", "block"}));
}

TEST(HelpSearch, SentenceMeaningAloneMustPassTheThreshold) {
    // Vectors by text: the query's is (1, 0); each item's points at its own angle.
    const std::map<std::string, std::vector<double>, std::less<>> vectors = {
        {"how do i?", {1, 0}},
        {"start. ", {1, 0}},
        {"near. ", {0.44, 0.898}},
        {"far. ", {0.43, 0.903}},
    };
    const HelpSearch::SentenceVector sentence = [&](std::string_view text) -> std::optional<std::vector<double>> {
        const auto found = vectors.find(text);
        if (found == vectors.end()) return std::nullopt;
        return found->second;
    };
    const std::vector<Item> items = {
        {"start", "Start", ""}, {"near", "Near", ""}, {"far", "Far", ""}, {"how", "How do I", ""}};
    const HelpSearch search(items, HelpSearch::wordNeighbors, sentence);
    // 3 × (cosine − 0.35): 1.95 for the same direction, about 0.27 (kept) and 0.24 (dropped) near 0.25.
    // "How do I" matches every word of the query, but stop words add nothing to the sum.
    const auto hits = search.search("How do I?", 12);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].id, "start");
    EXPECT_DOUBLE_EQ(hits[0].score, 1.95);
    EXPECT_EQ(hits[1].id, "near");
    EXPECT_NEAR(hits[1].score, 3 * (HelpSearch::cosine(vectors.at("near. "), vectors.at("how do i?")) - 0.35), 1e-12);

    EXPECT_TRUE(wordsOnly(items).search("How do I?", 12).empty());
}

TEST(HelpSearch, KeepsTheBestHitsUpToTheLimitInItemOrderOnTies) {
    std::vector<Item> items;
    for (int i = 1; i <= 14; ++i) items.push_back({"t" + std::to_string(i), "Rules", ""});
    items.push_back({"best", "Rules", "rules rules"});
    items.insert(items.begin(), {"body", "Other", "rules"});
    const auto hits = wordsOnly(items).search("rules", 12);
    ASSERT_EQ(hits.size(), 12u);
    std::vector<std::string> ids;
    for (const auto& hit : hits) ids.push_back(hit.id);
    EXPECT_EQ(ids,
              (std::vector<std::string>{"t1", "t2", "t3", "t4", "t5", "t6", "t7", "t8", "t9", "t10", "t11", "t12"}));
    EXPECT_EQ(wordsOnly(items).search("rules", 0), Hits{});
}

TEST(HelpSearch, PlainQuestionsFindTheirCatalogueTopicFirst) {
    std::vector<Item> items;
    for (const HelpTopic& topic : HelpCatalog::topics()) items.push_back(Item::forTopic(topic));
    const HelpSearch search = wordsOnly(items);
    const std::pair<std::string_view, std::string_view> questions[] = {
        {"kill switch", "protection.killSwitch"},
        {"who uses my webcam", "globe.camera"},
        {"how do I install ollama", "settings.ai.intel"},
        {"block porn", "parental.nsfw"},
        {"tray icon", "menubar"},
        {"public wifi at the airport", "protection.modes"},
    };
    for (const auto& [question, id] : questions) {
        const auto hits = search.search(question, 12);
        ASSERT_FALSE(hits.empty()) << question;
        EXPECT_EQ(hits.front().id, id) << question;
    }
}

}  // namespace
}  // namespace tolva
