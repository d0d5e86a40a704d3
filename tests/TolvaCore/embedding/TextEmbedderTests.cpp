/*
 * Tests two ways of turning text into a vector of length one: hashing its words into signed
 * buckets, and averaging the token vectors of a system model. The hashing tests recompute the
 * expected buckets from fnv1a64. The model tests script a fake in place of the platform's model
 * and hand it to the loader, which may fetch missing files before the embedder can be used. The
 * last test joins both: the memory embedder falls back to hashing when the model cannot be loaded.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>

#include "ContextualEmbedding.h"
#include "embedding/HashingEmbedder.h"
#include "embedding/SystemTextEmbedder.h"
#include "foundation/Hashing.h"

namespace tolva {
namespace {

// The default dimension matches the one in slot, so a bucket from slot indexes directly into this
// vector.
std::vector<float> hashed(std::string_view text, std::int64_t dimension = 256) {
    return *HashingEmbedder(dimension).embed(text);
}

// The 0.0F start value makes the sum accumulate in float, the type of the elements.
float length(const std::vector<float>& v) { return std::sqrt(std::inner_product(v.begin(), v.end(), v.begin(), 0.0F)); }

int nonZero(const std::vector<float>& v) {
    return static_cast<int>(std::ranges::count_if(v, [](float x) { return x != 0; }));
}

// The bucket and sign of one token.
std::pair<std::size_t, float> slot(std::string_view token, std::uint64_t dimension = 256) {
    // The remainder picks the bucket and the top bit picks the sign. With 256 buckets the
    // remainder is the low eight bits, so the two choices use different bits of the hash.
    const std::uint64_t h = fnv1a64(token);
    return {h % dimension, (h >> 63) != 0 ? -1.0F : 1.0F};
}

TEST(HashingEmbedder, HashesWordsAndNeighbouringPairsIntoSignedBuckets) {
    // Text without any word gives a vector of zeros, which has no length to scale and must stay as
    // it is.
    for (const char* empty : {"", " ,;- "}) EXPECT_EQ(hashed(empty), std::vector<float>(256, 0.0F)) << empty;

    // A single token has no neighbour to pair with, so one bucket is filled, and scaling leaves it
    // at exactly 1 or -1. The lower-case token passed to slot shows that words are lower-cased
    // before hashing.
    const auto one = hashed("Telemetry");
    EXPECT_EQ(nonZero(one), 1);
    const auto [bucket, sign] = slot("telemetry");
    EXPECT_EQ(one[bucket], sign);

    // Three tokens: both words and their pair, each worth 1/sqrt(3) unless two share a bucket.
    std::vector<float> expected(256, 0.0F);
    // The pair is hashed as both words joined by one space, whatever punctuation stood between
    // them in the text.
    for (const char* token : {"block", "ads", "block ads"}) {
        const auto [b, s] = slot(token);
        expected[b] += s;
    }
    const auto two = hashed("block, ADS!");
    // Dividing by the computed length instead of a fixed sqrt(3) keeps the expectation right when
    // tokens share a bucket and their signs add up or cancel.
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_FLOAT_EQ(two[i], expected[i] / length(expected)) << i;

    EXPECT_EQ(hashed("Block ads"), two);
    EXPECT_NE(hashed("ads block"), two);  // the pair token follows word order
    const auto repeated = hashed("ads ads");
    // The word counts twice and the pair "ads ads" once, in another bucket, so the length is
    // sqrt(2*2 + 1*1) = sqrt(5) and the word's share is 2/sqrt(5), about 0.894.
    EXPECT_FLOAT_EQ(repeated[slot("ads").first], 2 * slot("ads").second / std::sqrt(5.0F));

    for (const char* text : {"app curl (system:curl) · category unknown · port 8080 · night", "a b c d e f g h"})
        EXPECT_NEAR(length(hashed(text)), 1.0F, 1e-6F) << text;
    EXPECT_EQ(hashed("some words", 1).size(), 1U);
    // With no buckets there is nothing to take a remainder by, so the result must be an empty
    // vector.
    EXPECT_TRUE(hashed("some words", 0).empty());
}

// A model of the system's kind that answers from a table of token vectors.
class FakeContextualEmbedding final : public platform::ContextualEmbedding {
public:
    // The defaults describe a model that loads at once: files present, three dimensions, no tokens
    // and no errors. A test overrides just the fields it is about.
    struct Script {
        bool assetsPresent = true;
        std::expected<AssetsResult, Error> fetched = AssetsResult::available;
        std::expected<void, Error> loaded = {};
        std::int64_t dimension = 3;
        std::vector<std::vector<double>> tokens;
        std::optional<Error> embedError;
    };
    // The fake is moved into the loader and can't be inspected afterwards, so fetches are counted
    // in a variable of the test. That variable must outlive the fake.
    FakeContextualEmbedding(Script script, int& fetches) : script_(std::move(script)), fetches_(fetches) {}

    bool hasAvailableAssets() const override { return script_.assetsPresent; }
    // Counts failed requests too. Only a successful fetch makes the files present, so a later
    // hasAvailableAssets call agrees with the answer given here.
    std::expected<AssetsResult, Error> requestAssets() override {
        ++fetches_;
        if (script_.fetched && *script_.fetched == AssetsResult::available) script_.assetsPresent = true;
        return script_.fetched;
    }
    std::expected<void, Error> load() override { return script_.loaded; }
    std::int64_t dimension() const override { return script_.dimension; }
    std::expected<void, Error> enumerateTokenVectors(std::string_view, std::string_view language,
                                                     const TokenVisitor& visit) override {
        EXPECT_EQ(language, "en");
        // A scripted error is returned before the visitor has seen any token. A visitor that
        // returns false ends the loop early, and that still counts as success.
        if (script_.embedError) return std::unexpected(*script_.embedError);
        for (const auto& token : script_.tokens) {
            if (!visit(token)) break;
        }
        return {};
    }

private:
    Script script_;
    int& fetches_;
};

TEST(SystemTextEmbedder, LoadsOnlyWhenTheModelAndItsFilesAreThere) {
    using Kind = SystemTextEmbedder::LoadError::Kind;
    using Script = FakeContextualEmbedding::Script;
    using Result = platform::ContextualEmbedding::AssetsResult;
    using SystemError = platform::ContextualEmbedding::Error;
    // An empty model stands for a system that offers none, and an empty error means that loading
    // must succeed.
    struct Case {
        const char* name;
        std::optional<Script> model;
        bool allowDownload;
        std::optional<SystemTextEmbedder::LoadError> error;
        int fetches;
    };
    // The fetch count shows when a download is attempted: only if files are missing and
    // downloading is allowed. In the last case downloading is allowed, but the files are already
    // there, so the load fails after zero fetches.
    const Case cases[] = {
        {"no model", std::nullopt, true, SystemTextEmbedder::LoadError{Kind::unavailable, ""}, 0},
        {"files present", Script{}, false, std::nullopt, 0},
        {"files missing, no download", Script{.assetsPresent = false}, false,
         SystemTextEmbedder::LoadError{Kind::assetsMissing, ""}, 0},
        {"files fetched", Script{.assetsPresent = false}, true, std::nullopt, 1},
        {"fetch refused", Script{.assetsPresent = false, .fetched = Result::notAvailable}, true,
         SystemTextEmbedder::LoadError{Kind::assetsMissing, ""}, 1},
        {"fetch failed", Script{.assetsPresent = false, .fetched = std::unexpected(SystemError{"offline"})}, true,
         SystemTextEmbedder::LoadError{Kind::system, "offline"}, 1},
        {"load failed", Script{.loaded = std::unexpected(SystemError{"corrupt"})}, true,
         SystemTextEmbedder::LoadError{Kind::system, "corrupt"}, 0},
    };
    for (const auto& c : cases) {
        int fetches = 0;
        auto model = c.model ? std::make_unique<FakeContextualEmbedding>(*c.model, fetches) : nullptr;
        const auto loaded = SystemTextEmbedder::load(std::move(model), c.allowDownload);
        EXPECT_EQ(loaded.has_value(), !c.error) << c.name;
        // Reads the error only if there is one; a mismatch between success and failure has already
        // been reported by the check above.
        if (!loaded && c.error) {
            EXPECT_EQ(loaded.error(), *c.error) << c.name;
        }
        EXPECT_EQ(fetches, c.fetches) << c.name;
    }
}

TEST(SystemTextEmbedder, MeanOfTheTokenVectorsScaledToLengthOne) {
    int fetches = 0;
    const auto embedderOf = [&](std::vector<std::vector<double>> tokens) {
        FakeContextualEmbedding::Script script;
        script.tokens = std::move(tokens);
        return *SystemTextEmbedder::load(std::make_unique<FakeContextualEmbedding>(script, fetches), false);
    };
    // Longer token vectors are cut to the dimension; shorter ones fill what they have.
    const auto mean = embedderOf({{3, 0, 4, 99}, {6, 0}, {0, 0, 8}})->embed("any text");
    ASSERT_TRUE(mean);
    EXPECT_EQ(mean->size(), 3U);
    // The fourth value, 99, is dropped and missing values add nothing, so the sums are 9, 0 and
    // 12. Over three tokens the mean is 3, 0, 4 with length 5, which scales to 0.6, 0, 0.8.
    EXPECT_FLOAT_EQ((*mean)[0], 0.6F);
    EXPECT_FLOAT_EQ((*mean)[1], 0.0F);
    EXPECT_FLOAT_EQ((*mean)[2], 0.8F);
    // Without tokens there is nothing to average, so the result is zeros in the model's dimension
    // rather than an error or a division by zero.
    EXPECT_EQ(*embedderOf({})->embed(""), std::vector<float>(3, 0.0F));
    EXPECT_NEAR(length(*embedderOf({{1, 2, 3}})->embed("x")), 1.0F, 1e-6F);

    FakeContextualEmbedding::Script failing;
    // Loading still succeeds with this script; the failure appears only on embed, which passes the
    // model's message on as an EmbeddingError.
    failing.embedError = platform::ContextualEmbedding::Error{"text too long"};
    const auto embedder = *SystemTextEmbedder::load(std::make_unique<FakeContextualEmbedding>(failing, fetches), false);
    EXPECT_EQ(embedder->embed("x"), std::unexpected(EmbeddingError{"text too long"}));
}

TEST(SystemTextEmbedder, MemoryFallsBackToHashingWithoutASystemModel) {
    // The fallback below is reached only if the platform offers no model, so this is checked
    // first.
    EXPECT_EQ(platform::latinContextualEmbedding(), nullptr);
    const auto fallback = loadMemoryEmbedder(true);
    EXPECT_EQ(fallback->dimension(), 256);
    EXPECT_EQ(*fallback->embed("block ads"), hashed("block ads"));

    int fetches = 0;
    FakeContextualEmbedding::Script missing;
    missing.assetsPresent = false;
    // The dimension tells which embedder was chosen: 256 is the hashing one and 3 is the fake's
    // default. With the same missing files, allowing the download is what switches from one to the
    // other.
    EXPECT_EQ(loadMemoryEmbedder(std::make_unique<FakeContextualEmbedding>(missing, fetches), false)->dimension(), 256);
    EXPECT_EQ(loadMemoryEmbedder(std::make_unique<FakeContextualEmbedding>(missing, fetches), true)->dimension(), 3);
}

}  // namespace
}  // namespace tolva
