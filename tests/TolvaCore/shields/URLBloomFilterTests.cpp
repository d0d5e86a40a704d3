#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <set>
#include <sstream>

#include "foundation/Hashing.h"
#include "shields/URLBloomFilter.h"
#include "support/TestPaths.h"

namespace tolva {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Failure = URLBloomFilter::Failure;

TEST(URLBloomFilter, BuildsTheKnownExamplesBitForBit) {
    EXPECT_EQ(fnv1a32("example.com"), 0x431ceb26u);
    EXPECT_EQ(murmurHash3x86_32("example.com", 1), 0x4d74d1d3u);

    const auto one = URLBloomFilter::make({"example.com"}, 1, 0.000001);
    ASSERT_TRUE(one);
    EXPECT_EQ(one->itemCount, 1);
    EXPECT_EQ(one->bitCount, 29u);
    EXPECT_EQ(one->hashCount, 21u);
    EXPECT_EQ(one->bits, (Bytes{0x98, 0x7B, 0xE6, 0x1D}));
    EXPECT_EQ(one->tag(), "1-29-21-1-372be4f1");

    const auto two = URLBloomFilter::make({"example.com", "example.org/news"}, 12345, 0.000001);
    ASSERT_TRUE(two);
    EXPECT_EQ(two->bitCount, 58u);
    EXPECT_EQ(two->hashCount, 21u);
    EXPECT_EQ(two->bits, (Bytes{0x5F, 0x54, 0xF5, 0xA8, 0x58, 0x55, 0xF0, 0x03}));
    EXPECT_EQ(two->tag(), "2-58-21-12345-bc877a3d");
}

TEST(URLBloomFilter, RefusesWhatItCannotBuild) {
    EXPECT_EQ(URLBloomFilter::make({}, 1, 0.01).error(), Failure::empty);
    for (const double tolerance : {0.0, 1.0, -0.5, 1.5, double(NAN), double(INFINITY)}) {
        EXPECT_EQ(URLBloomFilter::make({"example.com"}, 1, tolerance).error(), Failure::badTolerance) << tolerance;
    }
    // The byte count (bitCount + 7) / 8 must stay computable in 32 bits.
    EXPECT_EQ(URLBloomFilter::dimensions(2'977'044'466, 0.5), (URLBloomFilter::Dimensions{4'294'967'288u, 2u}));
    EXPECT_EQ(URLBloomFilter::dimensions(2'977'044'467, 0.5).error(), Failure::tooLarge);
    EXPECT_EQ(URLBloomFilter::dimensions(std::size_t{1} << 62, 1e-300).error(), Failure::tooLarge);
}

TEST(URLBloomFilter, HoldsEveryKeyAndDependsOnlyOnItsInputs) {
    std::vector<std::string> keys;
    for (int i = 0; i < 500; ++i) keys.push_back("site" + std::to_string(i) + ".example/page/" + std::to_string(i * 7));
    keys.push_back("");
    const auto filter = URLBloomFilter::make(keys, 7, 0.01);
    ASSERT_TRUE(filter);
    for (const auto& key : keys) EXPECT_TRUE(filter->contains(key)) << key;

    int falsePositives = 0;
    for (int i = 0; i < 10000; ++i) falsePositives += filter->contains("other" + std::to_string(i) + ".example");
    EXPECT_LT(falsePositives, 300);  // 1% wanted; far more means the probes are broken

    EXPECT_EQ(URLBloomFilter::make(keys, 7, 0.01), filter);
    const auto reseeded = URLBloomFilter::make(keys, 8, 0.01);
    EXPECT_NE(reseeded->tag(), filter->tag());
    // Bits past bitCount stay clear.
    const unsigned spareBits = filter->bits.size() * 8 - filter->bitCount;
    EXPECT_EQ(filter->bits.back() >> (8 - spareBits), 0);
}

TEST(URLBloomFilter, TagHashesOnlyTheFirst4096Bytes) {
    URLBloomFilter filter{
        .itemCount = 3, .murmurSeed = 9, .bitCount = 8 * 5000, .hashCount = 2, .bits = Bytes(5000, 0)};
    const std::string before = filter.tag();
    filter.bits[4096] = 0xFF;
    EXPECT_EQ(filter.tag(), before);
    filter.bits[4095] = 0x01;
    EXPECT_NE(filter.tag(), before);
    EXPECT_TRUE(before.starts_with("3-40000-2-9-")) << before;

    const URLBloomFilter mismatched{.itemCount = 1, .bitCount = 64, .hashCount = 3, .bits = Bytes(2, 0xFF)};
    EXPECT_FALSE(mismatched.contains("example.com"));
}

std::string unhex(std::string_view hex) {
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    }
    return bytes;
}

TEST(URLBloomFilter, MurmurHashAgreesWithAnIndependentImplementation) {
    // Reference values from Debian's pure-Perl MurmurHash3 (tests/fixtures/murmur3/make-x86_32.pl).
    std::ifstream file(std::string(TOLVA_TEST_FIXTURES) + "/murmur3/x86_32.tsv");
    ASSERT_TRUE(file);
    std::size_t checked = 0;
    std::set<std::size_t> tails;
    for (std::string line; std::getline(file, line);) {
        std::istringstream fields(line);
        std::string seed, key, hash;
        std::getline(fields, seed, '\t');
        std::getline(fields, key, '\t');
        std::getline(fields, hash, '\t');
        const std::string bytes = unhex(key);
        EXPECT_EQ(murmurHash3x86_32(bytes, static_cast<std::uint32_t>(std::stoul(seed))), std::stoul(hash, nullptr, 16))
            << "seed " << seed << " key " << key;
        tails.insert(bytes.size() % 4);
        ++checked;
    }
    EXPECT_GE(checked, 100u);
    EXPECT_EQ(tails.size(), 4u);
}

}  // namespace
}  // namespace tolva
