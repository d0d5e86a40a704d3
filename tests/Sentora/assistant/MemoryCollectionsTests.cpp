/*
 * Runs MemoryCollections on a database file in a temporary folder and checks the outcome both
 * through its methods and straight from the tables. The fixture's opened() plays one run of the
 * program: repeated calls share the database, so a test can show what a later run keeps, embeds
 * again or refuses. CountingEmbedder makes that work visible by counting calls, failing from a
 * chosen one on and returning prepared vectors. Set the language, the embedder and its failure
 * before calling opened(), as they take effect while it runs. The last test covers the text by
 * which a host is embedded.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <map>

#include "assistant/HostDescription.h"
#include "assistant/MemoryCollections.h"
#include "autopilot/FlowFeatures.h"
#include "database/TolvaDatabase.h"
#include "embedding/HashingEmbedder.h"
#include "foundation/Clock.h"
#include "json/JSON.h"
#include "knowledge/KnowledgeBase.h"
#include "support/LogCapture.h"
#include "support/SqliteShell.h"
#include "support/TemporaryFolder.h"
#include "support/TestDatabase.h"

namespace sentora {
namespace {

using tolva::VectorStore;
using Collection = VectorStore::Collection;

// Hashes words like the real fallback, counts what it embeds, and fails from a given call on.
struct CountingEmbedder final : tolva::TextEmbedder {
    explicit CountingEmbedder(std::int64_t dimension) : hashing(dimension) {}
    std::int64_t dimension() const override { return hashing.dimension(); }
    std::expected<std::vector<float>, tolva::EmbeddingError> embed(std::string_view text) const override {
        // Calls count from 1, and a failing call counts too: with failFrom at 3, two texts are
        // embedded and the third call fails, as do those after it until failFrom is reset.
        const int call = ++calls;
        if (failFrom && call >= *failFrom) return std::unexpected(tolva::EmbeddingError{"the model stopped"});
        // Prepared vectors must have the length that dimension() reports; texts without one fall
        // through to hashing.
        if (const auto fixed = vectors.find(std::string(text)); fixed != vectors.end()) return fixed->second;
        return hashing.embed(text);
    }
    tolva::HashingEmbedder hashing;
    // Mutable because embed() is const. Tests set it back to 0 to count one opening on its own.
    mutable std::atomic<int> calls = 0;
    std::optional<int> failFrom;
    std::map<std::string, std::vector<float>> vectors;  // texts with a vector of the test's own
};

struct FixedClock final : tolva::Clock {
    tolva::Date now() const override { return tolva::Date{1'750'000'000}; }
};

// Each record gets a random ID, so two decisions on the same host and date are still distinct
// entries.
tolva::DecisionRecord decision(std::string host, double date) {
    tolva::DecisionRecord record;
    record.id = tolva::UUID::random();
    record.date = tolva::Date{date};
    record.appKey = "system:curl";
    record.appName = "curl";
    record.host = std::move(host);
    record.blocked = true;
    return record;
}

class MemoryCollectionsTest : public ::testing::Test {
protected:
    tolva::testing::TemporaryFolder folder;
    std::filesystem::path file = folder / "tolva.sqlite";
    std::shared_ptr<tolva::TolvaDatabase> database = tolva::testing::openDatabase(file);
    std::shared_ptr<CountingEmbedder> embedder = std::make_shared<CountingEmbedder>(256);
    std::string language = "en";

    // The loader reads the embedder member when it is called, so a test may replace the embedder
    // before opening. It captures the fixture, which must outlive the returned object's use of it.
    MemoryCollections opened() {
        MemoryCollections memory({.database = database,
                                  .loadEmbedder = [this](bool) { return embedder; },
                                  .knowledge = {},
                                  .languageCode = language,
                                  .clock = std::make_shared<FixedClock>()});
        memory.open(false);
        return memory;
    }
    // Reads the file beside the open database. Each result row comes back with a newline at its
    // end and its columns parted by "|", which the expected strings spell out.
    std::string sql(const std::string& statements) const { return tolva::testing::sqliteShell(file, statements); }
    // Stores the records as decisions embedded at `dimension`, as an earlier run left them.
    void seedDecisions(const std::vector<tolva::DecisionRecord>& records, std::int64_t dimension) {
        std::vector<VectorStore::Entry> entries;
        for (const auto& record : records) {
            // The key is the record's ID and the payload its full JSON, from which a later opening
            // can restore it. The vector's values are arbitrary; its length is what the tests
            // vary.
            entries.push_back({record.id.uuidString(), record.text(), tolva::JSON::encode(record),
                               std::vector<float>(static_cast<std::size_t>(dimension), 0.5f), record.date});
        }
        const VectorStore decisions{database, Collection::decisions, dimension};
        // A failed assertion here leaves this helper, not the test that called it.
        ASSERT_TRUE(decisions.replaceAll(entries));
    }
};

TEST_F(MemoryCollectionsTest, TheFirstOpeningIndexesTheKnowledgeAndTheNextEmbedsNothing) {
    const auto& knowledge = tolva::KnowledgeBase::all();
    const std::string stamp = MemoryCollections::knowledgeStamp(knowledge, "en");
    {
        auto memory = opened();
        EXPECT_TRUE(memory.isOpen());
        EXPECT_TRUE(memory.knowledgeIndexed());
        EXPECT_TRUE(memory.records().empty());
        EXPECT_TRUE(memory.habits().empty());
    }
    // One call for each knowledge entry and none besides, since there are no decisions to embed
    // yet.
    EXPECT_EQ(embedder->calls, static_cast<int>(knowledge.size()));
    // Settings values are stored as JSON, hence the quotes around the stamp.
    EXPECT_EQ(sql("SELECT value FROM settings WHERE key = 'knowledgeIndexStamp';"), "\"" + stamp + "\"\n");
    EXPECT_EQ(sql("SELECT COUNT(*) FROM mem_knowledge; SELECT dimension FROM vec_meta WHERE collection = 'knowledge';"),
              std::to_string(knowledge.size()) + "\n256\n");
    // The stamp starts with the number of entries and ends with the language, so a change of
    // either gives another stamp and makes the index stale.
    EXPECT_TRUE(stamp.starts_with(std::to_string(knowledge.size()) + "-"));
    EXPECT_TRUE(stamp.ends_with("-en"));

    embedder->calls = 0;
    EXPECT_TRUE(opened().knowledgeIndexed());
    // The matching stamp is enough to take the stored index as it is.
    EXPECT_EQ(embedder->calls, 0);

    // Another language reads other texts: the index is made again, under a new stamp.
    language = "de";
    EXPECT_TRUE(opened().knowledgeIndexed());
    // The count was still 0 after the second opening, so these calls all come from the German
    // index.
    EXPECT_EQ(embedder->calls, static_cast<int>(knowledge.size()));
    EXPECT_EQ(sql("SELECT value FROM settings WHERE key = 'knowledgeIndexStamp';"),
              "\"" + MemoryCollections::knowledgeStamp(knowledge, "de") + "\"\n");
}

TEST_F(MemoryCollectionsTest, AKnowledgeIndexThatFailsHalfWayKeepsTheOldOneAndItsStamp) {
    // Leaves a whole English index and its stamp for the failing run to preserve.
    opened();
    const std::string before = sql("SELECT value FROM settings WHERE key = 'knowledgeIndexStamp';");
    language = "fr";
    embedder->calls = 0;
    // Two entries are embedded before the failure, so an index written entry by entry would show
    // up as a mix of languages.
    embedder->failFrom = 3;
    auto memory = opened();
    // The decisions still serve; the knowledge cannot be searched until an index is whole.
    EXPECT_TRUE(memory.isOpen());
    EXPECT_FALSE(memory.knowledgeIndexed());
    // The old rows are still in the table, but they belong to another language's stamp, so the
    // search does not use them.
    EXPECT_TRUE(memory.searchKnowledge("telemetry", 3, 0).empty());
    EXPECT_EQ(sql("SELECT value FROM settings WHERE key = 'knowledgeIndexStamp';"), before);
    // With the stamp unchanged as well, rows and stamp still describe the same index, and a later
    // opening in French finds it stale and tries again.
    EXPECT_EQ(sql("SELECT COUNT(*) FROM mem_knowledge;"), std::to_string(tolva::KnowledgeBase::all().size()) + "\n");
}

TEST_F(MemoryCollectionsTest, DecisionsOfAnotherDimensionAreEmbeddedAgainInANewCollection) {
    // Must exist before the first opening to catch the lines logged there.
    tolva::testing::LogCapture log;
    const std::vector records{decision("c.example", 30), decision("a.example", 10), decision("b.example", 20)};
    seedDecisions(records, 512);

    // The new embedder fails on the second decision: the old collection stays whole.
    embedder->failFrom = 2;
    // Unlike a failed knowledge index, which leaves the memory open, a failure to embed the
    // decisions again keeps it closed.
    EXPECT_FALSE(opened().isOpen());
    EXPECT_EQ(sql("SELECT dimension FROM vec_meta WHERE collection = 'decisions'; SELECT COUNT(*) FROM mem_decisions;"),
              "512\n3\n");
    EXPECT_TRUE(log.contains("memory error: memory unavailable: the model stopped"));

    // The call count keeps rising across openings, so the limit has to go, or the next opening
    // would fail at its first text.
    embedder->failFrom.reset();
    auto memory = opened();
    ASSERT_TRUE(memory.isOpen());
    EXPECT_EQ(sql("SELECT dimension FROM vec_meta WHERE collection = 'decisions'; SELECT COUNT(*) FROM mem_decisions;"),
              "256\n3\n");
    EXPECT_TRUE(log.contains("memory info: re-embedded 3 memories (512 → 256)"));
    // Oldest first, by date.
    ASSERT_EQ(memory.records().size(), 3u);
    EXPECT_EQ(memory.records()[0].host, "a.example");
    EXPECT_EQ(memory.records()[2].host, "c.example");
    // Seeded with dates 30, 10 and 20, they come back as 10, 20 and 30, so the middle one is the
    // record seeded last.
    EXPECT_EQ(memory.records()[1], records[2]);
}

TEST_F(MemoryCollectionsTest, KeepsTheNewestFiveThousandDecisions) {
    std::vector<tolva::DecisionRecord> records;
    for (int i = 0; i < 5'000; ++i) records.push_back(decision("host" + std::to_string(i) + ".example", 1'000 + i));
    // The dimension equals the embedder's, so this is not the case of embedding again.
    seedDecisions(records, 256);
    auto memory = opened();
    ASSERT_EQ(memory.records().size(), 5'000u);

    const auto newest = decision("newest.example", 900);  // an older date still counts as the newest kept
    memory.remember(newest);
    EXPECT_EQ(memory.records().size(), 5'000u);
    // The seeds carry dates 1000 to 5999. Going over the limit drops the front record, host0, and
    // not the new one, although its date of 900 is the earliest: a remembered decision joins at
    // the back.
    EXPECT_EQ(memory.records().front().host, "host1.example");
    EXPECT_EQ(memory.records().back(), newest);
    // The dropped record leaves the table too, or it would return at the next opening.
    EXPECT_EQ(sql("SELECT COUNT(*) FROM mem_decisions; SELECT COUNT(*) FROM mem_decisions WHERE key = '" +
                  records.front().id.uuidString() + "';"),
              "5000\n0\n");
}

TEST_F(MemoryCollectionsTest, RemembersDecisionsItFindsAgainAndForgetsThemAll) {
    auto memory = opened();
    tolva::FlowFeatures features;
    features.appKey = "system:curl";
    features.host = "telemetry.example.com";
    auto remembered = tolva::DecisionRecord::make(features, "curl", true, tolva::DecisionRecord::Source::prompt,
                                                  tolva::Date{1'700'000'000}, 1, tolva::UUID::random());
    memory.remember(remembered);
    // Habits are kept by concept, and this host's name is enough to file the decision under
    // telemetry.
    EXPECT_EQ(memory.habits().count(tolva::HostConcept::telemetry), 1u);
    const auto neighbours = memory.similarDecisions(features, "curl", 8);
    ASSERT_EQ(neighbours.size(), 1u);
    EXPECT_EQ(neighbours[0].record, remembered);
    // The query uses the features and app name the decision was made from, so the two vectors
    // agree and the similarity is 1 but for float rounding.
    EXPECT_NEAR(neighbours[0].similarity, 1.0, 1e-5);

    // Forgetting has to reach the records, the habits, the similarity search and the table alike;
    // the checks below take them in turn.
    memory.forgetAll();
    EXPECT_TRUE(memory.records().empty());
    EXPECT_TRUE(memory.habits().empty());
    EXPECT_TRUE(memory.similarDecisions(features, "curl", 8).empty());
    EXPECT_EQ(sql("SELECT COUNT(*) FROM mem_decisions;"), "0\n");
}

TEST_F(MemoryCollectionsTest, AHostSearchKeepsOnlyHostsAtTheLeastSimilarity) {
    // Two dimensions are enough to write vectors by hand. The swap has to come before opened(),
    // which loads the embedder.
    embedder = std::make_shared<CountingEmbedder>(2);
    const auto at = [](double similarity) {
        // A unit vector whose product with the query's {1, 0} is the wanted similarity: 0.551
        // gives about {0.551, 0.834}.
        return std::vector<float>{static_cast<float>(similarity),
                                  static_cast<float>(std::sqrt(1 - similarity * similarity))};
    };
    // Keys must equal the embedded texts to the letter, so the hosts' keys are built with the same
    // arguments that indexHost gets below; a mismatch would silently fall back to hashing.
    embedder->vectors = {{"which apps phone home", {1, 0}},
                         {HostDescription::text("near.example", std::nullopt, ""), at(0.551)},
                         {HostDescription::text("far.example", std::nullopt, ""), at(0.549)},
                         {HostDescription::text("farther.example", std::nullopt, ""), at(0.2)}};
    auto memory = opened();
    for (const auto* host : {"near.example", "far.example", "farther.example"})
        memory.indexHost(host, std::nullopt, "");
    // 0.551 and 0.549 lie just either side of the least similarity of 0.55, while the limit of 200
    // leaves room for all three.
    EXPECT_EQ(memory.searchHosts("which apps phone home", 200, 0.55f), (std::set<std::string>{"near.example"}));
    // With a least similarity of 0 all three qualify, and the limit of 1 keeps the closest.
    EXPECT_EQ(memory.searchHosts("which apps phone home", 1, 0), (std::set<std::string>{"near.example"}));

    // A host is described once a run, again once the hosts were cleared.
    const int calls = embedder->calls;
    // Even a new owner and category do not bring a second description in the same run.
    memory.indexHost("near.example", "Someone", "telemetry");
    EXPECT_EQ(embedder->calls, calls);
    memory.clearHosts();
    EXPECT_TRUE(memory.searchHosts("which apps phone home", 200, 0).empty());
    // Counted afresh after the search above, so that the difference below is the work of indexHost
    // alone.
    const int afterClearing = embedder->calls;
    memory.indexHost("near.example", std::nullopt, "");
    EXPECT_EQ(embedder->calls, afterClearing + 1);
    // One row remains, as clearing removed the other two hosts from the table. The dots of the
    // name become spaces in the text, while key and payload keep the name itself.
    EXPECT_EQ(sql("SELECT key, text, CAST(payload AS TEXT) FROM mem_hosts;"),
              "near.example|host near example|near.example\n");
}

TEST_F(MemoryCollectionsTest, PreferencesComeBackNewestFirstAndGoByTheirID) {
    auto memory = opened();
    const auto preference = [](std::string text, double createdAt) {
        return tolva::Preference{
            tolva::UUID::random(), text, "Block " + text, {tolva::UUID::random()}, tolva::Date{createdAt}};
    };
    const auto first = preference("block Zoom at night", 100);
    const auto second = preference("never let Slack talk to Datadog", 300);
    const auto third = preference("allow Anthropic", 200);
    for (const auto& p : {first, second, third}) memory.rememberPreference(p);
    // Remembered with dates 100, 300 and 200, they come back as 300, 200 and 100, so the date
    // decides and not the order of the calls.
    EXPECT_EQ(memory.allPreferences(), (std::vector{second, third, first}));
    EXPECT_EQ(sql("SELECT text FROM mem_preferences ORDER BY created_at DESC;"),
              "never let Slack talk to Datadog\nallow Anthropic\nblock Zoom at night\n");

    memory.forgetPreference(third.id);
    // An ID that is not stored is passed over and the other preferences stay.
    memory.forgetPreference(tolva::UUID::random());
    EXPECT_EQ(memory.allPreferences(), (std::vector{second, first}));
    EXPECT_EQ(sql("SELECT COUNT(*) FROM mem_preferences;"), "2\n");
}

TEST_F(MemoryCollectionsTest, BeforeItIsOpenItRemembersAndFindsNothing) {
    // The loader can stay empty because open() is not called here.
    MemoryCollections memory({.database = database,
                              .loadEmbedder = {},
                              .knowledge = {},
                              .languageCode = "en",
                              .clock = std::make_shared<FixedClock>()});
    memory.remember(decision("a.example", 1));
    memory.rememberPreference({tolva::UUID::random(), "block Zoom", "Block Zoom", {}, tolva::Date{1}});
    memory.indexHost("a.example", std::nullopt, "");
    EXPECT_TRUE(memory.records().empty());
    EXPECT_TRUE(memory.allPreferences().empty());
    EXPECT_TRUE(memory.searchHosts("a", 5, 0).empty());
    // The collections' tables are made on opening, so the calls above leave no trace in the file,
    // not even empty tables.
    EXPECT_EQ(sql("SELECT COUNT(*) FROM sqlite_master WHERE name LIKE 'mem_%';"), "0\n");
}

TEST(HostDescription, NamesWhatIsKnownOfAHostAndLeavesOutTheRest) {
    struct Case {
        const char* host;
        std::optional<std::string> owner;
        const char* category;
        const char* text;
    };
    // A host's labels become separate words. An IP address adds none, which leaves just "host "
    // with its space; an unknown owner and an empty category leave out their parts, separators
    // included.
    for (const auto& [host, owner, category, text] : {
             Case{"cdn.example.org", std::nullopt, "", "host cdn example org"},
             Case{"203.0.113.9", std::nullopt, "", "host "},
             Case{"metrics.example.org", "Example Ltd", "telemetry",
                  "host metrics example org \u00B7 owner Example Ltd \u00B7 category telemetry \u00B7 purpose "
                  "telemetry"},
         }) {
        EXPECT_EQ(HostDescription::text(host, owner, category), text) << host;
    }
    // A known vendor brings its purposes, sorted by name, and its service line.
    const auto vendor = std::ranges::find_if(tolva::KnowledgeBase::all(), [](const tolva::KnowledgeEntry& entry) {
        return entry.kind == tolva::KnowledgeEntry::Kind::vendor && !entry.domains.empty();
    });
    // Stops the test before the iterator is dereferenced if the knowledge holds no vendor with a
    // domain.
    ASSERT_NE(vendor, tolva::KnowledgeBase::all().end());
    // The added label shows that a subdomain is matched to its vendor's domain.
    const std::string described = HostDescription::text("api." + vendor->domains.front(), std::nullopt, "");
    // Which purposes appear depends on the vendor found, so just their presence is checked; the
    // service line is compared in full and has to come last.
    EXPECT_NE(described.find(" \u00B7 purpose "), std::string::npos) << described;
    EXPECT_TRUE(described.ends_with(" \u00B7 service " + vendor->title + ": " + vendor->summary)) << described;
}

}  // namespace
}  // namespace sentora
