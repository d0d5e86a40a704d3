/*
 * Checks the vector store: items with a key, text, payload and vector, kept per collection and
 * found by cosine similarity. A store object is a view of one collection at one dimension, and
 * several of them share the fixture's database, which lets the tests show what a store sees when
 * the saved dimension differs from its own. Writes create or rebuild a collection's tables as
 * needed, while reads of a missing or differently sized collection come back empty. Some tests
 * also query the file directly, to see which tables and rows are really there.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>

#include "StoreTestSupport.h"
#include "database/TolvaDatabase.h"
#include "vectors/VectorStore.h"

namespace tolva {
namespace {

using Collection = VectorStore::Collection;

std::vector<std::uint8_t> bytes(std::string_view text) { return {text.begin(), text.end()}; }

// The members are initialized in this order and destroyed in reverse: the folder must exist before
// the database file is opened in it, and the fixture lets go of the database before the folder
// goes.
class VectorStoreTest : public ::testing::Test {
protected:
    testing::TemporaryFolder folder;
    std::filesystem::path file = folder / "tolva.sqlite";
    std::shared_ptr<TolvaDatabase> database = testing::openDatabase(file);

    VectorStore store(Collection collection, std::int64_t dimension) {
        return VectorStore{database, collection, dimension};
    }

    // Returns void because ASSERT_TRUE leaves the function with a plain return. A failure
    // therefore ends only this helper, and the calling test runs on with the item missing. Text
    // and payload are derived from the key, so a test can tell whose content it got back.
    static void upsert(const VectorStore& store, const std::string& key, std::vector<float> vector,
                       double createdAt = 0) {
        const auto done = store.upsert(key, "text of " + key, bytes("payload of " + key), vector, Date{createdAt});
        // A failure without a database error is one of vector length, hence the fixed word in its
        // place.
        ASSERT_TRUE(done) << (done.error().databaseError() ? done.error().databaseError()->message : "dimension");
    }

    static std::vector<std::string> keys(const std::vector<VectorStore::Hit>& hits) {
        std::vector<std::string> result;
        for (const auto& hit : hits) result.push_back(hit.key);
        return result;
    }
};

TEST_F(VectorStoreTest, FirstUpsertMakesTheTablesAndSearchFindsTheItem) {
    const auto decisions = store(Collection::decisions, 3);
    // Before the first write there are no tables. That has to read as an empty collection with no
    // stored dimension, not as an error.
    EXPECT_EQ(decisions.count(), 0);
    EXPECT_EQ(decisions.storedDimension().value(), std::nullopt);
    upsert(decisions, "a", {1, 0, 0}, 10);

    // Asks the file itself: the first write makes the shared vec_meta table, the two tables of
    // this collection, and a row that records its dimension as 3.
    EXPECT_EQ(testing::sqliteShell(file,
                                   "SELECT name FROM sqlite_master WHERE name IN ('vec_meta', 'mem_decisions', "
                                   "'vec_decisions') ORDER BY name; SELECT * FROM vec_meta;"),
              "mem_decisions\nvec_decisions\nvec_meta\ndecisions|3\n");
    EXPECT_EQ(decisions.count(), 1);
    EXPECT_EQ(decisions.search(std::vector<float>{1, 0, 0}, 5),
              (std::vector{VectorStore::Hit{"a", "text of a", bytes("payload of a"), 1.0f}}));
}

TEST_F(VectorStoreTest, UpsertOfAKnownKeyReplacesEverythingButTheKey) {
    const auto hosts = store(Collection::hosts, 2);
    upsert(hosts, "a", {1, 0}, 10);
    upsert(hosts, "b", {0, 1}, 20);
    // The new vector points the opposite way to the query used below, so its similarity of -1
    // proves that the vector was replaced; the old {1, 0} would give 0.
    ASSERT_TRUE(hosts.upsert("a", "new text", bytes("new"), std::vector<float>{0, -1}, Date{30}));

    EXPECT_EQ(hosts.count(), 2);
    // Newest first: the replaced item now carries date 30 and so comes before "b" with 20.
    EXPECT_EQ(hosts.recent(), (std::vector{VectorStore::Item{"a", "new text", bytes("new"), Date{30}},
                                           VectorStore::Item{"b", "text of b", bytes("payload of b"), Date{20}}}));
    const auto hits = hosts.search(std::vector<float>{0, 1}, 2).value();
    EXPECT_EQ(keys(hits), (std::vector<std::string>{"b", "a"}));
    EXPECT_NEAR(hits[1].similarity, -1.0f, 1e-6);
}

// Compares the store's ranking with one computed here over the same vectors. The random vectors
// are not scaled to length 1, so ranking by plain dot product instead of cosine would put items in
// another order.
TEST_F(VectorStoreTest, SearchRanksLikeABruteForceCosineSearch) {
    constexpr std::int64_t dimension = 16;
    const VectorStore knowledge{testing::inMemoryDatabase(), Collection::knowledge, dimension};
    // The fixed seed gives the same vectors on each run, so a failure can be repeated.
    std::mt19937 random(7);
    std::normal_distribution<float> component;
    const auto randomVector = [&] {
        std::vector<float> v(dimension);
        std::ranges::generate(v, [&] { return component(random); });
        return v;
    };
    std::vector<std::vector<float>> vectors;
    for (int i = 0; i < 300; ++i) {
        vectors.push_back(randomVector());
        upsert(knowledge, "item" + std::to_string(i), vectors.back());
    }
    const auto cosine = [](const std::vector<float>& a, const std::vector<float>& b) {
        double dot = 0, na = 0, nb = 0;
        for (std::size_t i = 0; i < a.size(); ++i) dot += a[i] * b[i], na += a[i] * a[i], nb += b[i] * b[i];
        return dot / std::sqrt(na * nb);
    };
    for (int q = 0; q < 10; ++q) {
        const auto query = randomVector();
        std::vector<int> order(vectors.size());
        std::iota(order.begin(), order.end(), 0);
        // Sorts the item numbers by falling similarity, so order[0] is the best match and belongs
        // to the key "item" plus that number.
        std::ranges::sort(order, std::greater{}, [&](int i) { return cosine(query, vectors[i]); });

        const auto hits = knowledge.search(query, 25).value();
        ASSERT_EQ(hits.size(), 25u);
        for (std::size_t rank = 0; rank < hits.size(); ++rank) {
            EXPECT_EQ(hits[rank].key, "item" + std::to_string(order[rank])) << "query " << q << " rank " << rank;
            // The expected value is summed up in double while the store returns a float, so the
            // two agree only within a small tolerance.
            EXPECT_NEAR(hits[rank].similarity, cosine(query, vectors[order[rank]]), 1e-5);
        }
    }
}

TEST_F(VectorStoreTest, SearchAsksNothingOfTheDatabaseForABadQuery) {
    const auto decisions = store(Collection::decisions, 2);
    upsert(decisions, "near", {1, 0});
    upsert(decisions, "far", {-1, 0.1f});
    // A limit of 0 and a query of the wrong length both give an empty result, not an error.
    EXPECT_TRUE(decisions.search(std::vector<float>{1, 0}, 0)->empty());
    EXPECT_TRUE(decisions.search(std::vector<float>{1, 0, 0}, 3)->empty());
    // A limit above the number of items returns what there is. "far" is listed although its
    // similarity is about -0.995: no lower bound cuts off poor matches.
    EXPECT_EQ(keys(decisions.search(std::vector<float>{1, 0}, 10).value()), (std::vector<std::string>{"near", "far"}));
}

TEST_F(VectorStoreTest, WrongVectorLengthIsRefusedAndWritesNothing) {
    const auto preferences = store(Collection::preferences, 4);
    // One too short and one too long for dimension 4. The failure names both the expected and the
    // given length.
    for (const std::size_t length : {3u, 5u}) {
        const auto refused = preferences.upsert("k", "t", {}, std::vector<float>(length, 1), Date{0});
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error(), VectorStore::Failure::dimension(4, static_cast<std::int64_t>(length)));
    }
    // The length is checked before any table is made, so even the file of a first, refused upsert
    // holds no trace of it.
    EXPECT_EQ(
        testing::sqliteShell(file, "SELECT count(*) FROM sqlite_master WHERE name LIKE 'vec_%' OR name LIKE 'mem_%';"),
        "0\n");
}

TEST_F(VectorStoreTest, NewDimensionTurnsOnlyItsCollectionOver) {
    const auto oldDecisions = store(Collection::decisions, 2);
    upsert(oldDecisions, "a", {1, 0});
    upsert(oldDecisions, "b", {0, 1});
    const auto hosts = store(Collection::hosts, 2);
    upsert(hosts, "h", {1, 1});

    // Until the first write of the new dimension, a store of it sees an empty collection.
    const auto newDecisions = store(Collection::decisions, 3);
    EXPECT_EQ(newDecisions.count(), 0);
    EXPECT_TRUE(newDecisions.recent()->empty());
    EXPECT_TRUE(newDecisions.search(std::vector<float>{1, 0, 0}, 5)->empty());
    // Deleting and clearing through a store of another dimension succeed but must not touch the
    // old items; the count of 2 below still includes "a".
    ASSERT_TRUE(newDecisions.deleteItem("a"));
    ASSERT_TRUE(newDecisions.clear());
    EXPECT_EQ(newDecisions.storedDimension().value(), 2);
    EXPECT_EQ(oldDecisions.count(), 2);

    // The first write at dimension 3 discards both old items and rebuilds the collection. Now the
    // old store is the one that does not match and sees it as empty, while storedDimension reports
    // the saved 3 whichever store asks. The hosts collection keeps its item.
    upsert(newDecisions, "c", {0, 0, 1});
    EXPECT_EQ(newDecisions.count(), 1);
    EXPECT_EQ(oldDecisions.count(), 0);
    EXPECT_EQ(oldDecisions.storedDimension().value(), 3);
    EXPECT_EQ(hosts.count(), 1);
}

TEST_F(VectorStoreTest, FailedRecreationLeavesTheCollectionAsItWas) {
    const auto decisions = store(Collection::decisions, 2);
    upsert(decisions, "a", {1, 0});
    // Far beyond the largest dimension the extension accepts: making its table fails.
    const auto huge = store(Collection::decisions, 100'000);
    // The vector has the length its store expects, so the length check passes and the failure
    // comes from the database. The rebuild must be undone as a whole, or the collection would be
    // left without its old item.
    const auto failed = huge.upsert("b", "t", {}, std::vector<float>(100'000, 1), Date{0});
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().kind(), VectorStore::Failure::Kind::database);
    EXPECT_EQ(decisions.storedDimension().value(), 2);
    EXPECT_EQ(keys(decisions.search(std::vector<float>{1, 0}, 1).value()), (std::vector<std::string>{"a"}));
}

TEST_F(VectorStoreTest, ReplacingAllSwapsInTheWholeNewCollectionOrNothing) {
    const auto old = store(Collection::decisions, 2);
    upsert(old, "a", {1, 0}, 1);
    upsert(old, "b", {0, 1}, 2);
    const auto wider = store(Collection::decisions, 3);
    // The key is used three times, so it is copied into the entry: moving it there first would
    // leave the later uses with an emptied string.
    auto entry = [](std::string key, std::vector<float> vector) {
        return VectorStore::Entry{key, "text of " + key, bytes(key), std::move(vector), Date{5}};
    };

    // The second entry's key is taken by the first: the write fails half-way and is undone.
    const std::vector broken{entry("c", {1, 0, 0}), entry("c", {0, 1, 0})};
    const auto failed = wider.replaceAll(broken);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().kind(), VectorStore::Failure::Kind::database);
    EXPECT_EQ(testing::sqliteShell(file, "SELECT dimension FROM vec_meta; SELECT key FROM mem_decisions ORDER BY key;"),
              "2\na\nb\n");
    // Two numbers for a store of dimension 3: refused as a wrong length, not as a database error.
    const std::vector shortVector{entry("c", {1, 0})};
    EXPECT_EQ(wider.replaceAll(shortVector).error().kind(), VectorStore::Failure::Kind::dimension);

    const std::vector whole{entry("c", {1, 0, 0}), entry("d", {0, 1, 0})};
    ASSERT_TRUE(wider.replaceAll(whole));
    EXPECT_EQ(testing::sqliteShell(file, "SELECT dimension FROM vec_meta; SELECT key FROM mem_decisions ORDER BY key;"),
              "3\nc\nd\n");
    EXPECT_EQ(keys(wider.search(std::vector<float>{0, 1, 0}, 1).value()), (std::vector<std::string>{"d"}));
    // At the same dimension the old items go too.
    const std::vector one{entry("e", {0, 0, 1})};
    ASSERT_TRUE(wider.replaceAll(one));
    // The limit of 5 leaves room for leftovers, and the query equals the vector of the removed
    // "c", which would come first if it were still stored.
    EXPECT_EQ(keys(wider.search(std::vector<float>{1, 0, 0}, 5).value()), (std::vector<std::string>{"e"}));
}

TEST_F(VectorStoreTest, DeleteAndClearKeepTheTables) {
    const auto knowledge = store(Collection::knowledge, 2);
    upsert(knowledge, "a", {1, 0}, 1);
    upsert(knowledge, "b", {0, 1}, 2);
    // Deleting an unknown key counts as success, so a caller need not check first whether the item
    // exists.
    ASSERT_TRUE(knowledge.deleteItem("missing"));
    ASSERT_TRUE(knowledge.deleteItem("a"));
    EXPECT_EQ(keys(knowledge.search(std::vector<float>{1, 0}, 5).value()), (std::vector<std::string>{"b"}));
    ASSERT_TRUE(knowledge.clear());
    EXPECT_EQ(knowledge.count(), 0);
    EXPECT_TRUE(knowledge.search(std::vector<float>{1, 0}, 5)->empty());
    // Clearing removes the items but leaves the collection ready, so the next upsert works without
    // a rebuild.
    EXPECT_EQ(knowledge.isReady(), true);
    upsert(knowledge, "c", {1, 0});
    EXPECT_EQ(knowledge.count(), 1);
}

// Each value must survive the trip to text and back. The exact list guards against renaming, since
// a changed text would no longer lead to tables such as mem_decisions in existing files. Parsing
// is case-sensitive, so "Hosts" gives no value.
TEST(VectorStoreCollection, ParsesExactlyItsFourTexts) {
    // The texts name the collections' tables in stored files.
    std::vector<std::string_view> texts;
    for (const Collection collection : allCases<Collection>()) {
        texts.push_back(rawValue(collection));
        EXPECT_EQ(fromRawValue<Collection>(texts.back()), collection);
    }
    EXPECT_EQ(texts, (std::vector<std::string_view>{"decisions", "knowledge", "hosts", "preferences"}));
    EXPECT_EQ(fromRawValue<Collection>("Hosts"), std::nullopt);
}

}  // namespace
}  // namespace tolva
