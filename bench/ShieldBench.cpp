#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "shields/BlocklistParser.h"
#include "shields/DomainHashSet.h"
#include "shields/ShieldSet.h"

namespace {

constexpr int millionNames = 1'000'000;

// A deterministic hosts-file block list: "0.0.0.0 <name>" lines with a comment now and then,
// the slowest of the shapes the parser accepts.
std::string generatedBlocklist(int count, int variant) {
    static constexpr const char* tlds[] = {"com", "net", "org", "io", "co.uk", "info", "xyz", "de"};
    std::string text = "# generated block list\n";
    text.reserve(static_cast<std::size_t>(count) * 36);
    std::uint32_t state = 2463534242u + static_cast<std::uint32_t>(variant);
    for (int i = 0; i < count; ++i) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        if (i % 1000 == 0) text += "# section " + std::to_string(i) + "\n";
        text += "0.0.0.0 ";
        if (state % 3 == 0) text += "ads" + std::to_string(state % 97) + ".";
        text += "site" + std::to_string(i) + "-" + std::to_string(variant) + ".";
        text += tlds[state % std::size(tlds)];
        text += '\n';
    }
    return text;
}

tolva::DomainHashSet generatedSet(int count, int variant) {
    return tolva::DomainHashSet::fromNames(tolva::BlocklistParser::parse(generatedBlocklist(count, variant)));
}

// Parse into names, then build: what a caller that keeps the names pays.
void blocklistParseAndBuildMillion(benchmark::State& state) {
    const std::string text = generatedBlocklist(millionNames, 0);
    for (auto _ : state) {
        auto set = tolva::DomainHashSet::fromNames(tolva::BlocklistParser::parse(text));
        benchmark::DoNotOptimize(set);
    }
    state.counters["names"] = millionNames;
}
BENCHMARK(blocklistParseAndBuildMillion)->Unit(benchmark::kMillisecond);

// Hash each name as it is parsed: the way a list becomes a shield's hash set.
void blocklistStreamIntoHashSetMillion(benchmark::State& state) {
    const std::string text = generatedBlocklist(millionNames, 0);
    for (auto _ : state) {
        std::vector<std::uint64_t> hashes;
        hashes.reserve(millionNames);
        tolva::BlocklistParser::forEachName(
            text, [&](std::string_view name) { hashes.push_back(tolva::DomainHashSet::nameHash(name)); });
        auto set = tolva::DomainHashSet::fromUnsortedHashes(std::move(hashes));
        benchmark::DoNotOptimize(set);
    }
    state.counters["names"] = millionNames;
}
BENCHMARK(blocklistStreamIntoHashSetMillion)->Unit(benchmark::kMillisecond);

// All seven shields and the guard, sized like the real lists (the largest at one million).
const tolva::ShieldSet& sevenShields() {
    static const tolva::ShieldSet set(
        {
            {tolva::Shield::nsfw, generatedSet(millionNames, 1)},
            {tolva::Shield::gambling, generatedSet(200'000, 2)},
            {tolva::Shield::drugs, generatedSet(30'000, 3)},
            {tolva::Shield::gaming, generatedSet(1'000, 4)},
            {tolva::Shield::adsTrackers, generatedSet(400'000, 5)},
            {tolva::Shield::malwareScams, generatedSet(200'000, 6)},
            {tolva::Shield::socialMedia, generatedSet(3'000, 7)},
        },
        generatedSet(3'000, 8));
    return set;
}

// A host on no list walks every list and the guard over all of its suffixes: the worst case.
void shieldMatchMiss(benchmark::State& state) {
    const auto& set = sevenShields();
    const std::string host = "cdn.static.images.example-news.com";
    for (auto _ : state) benchmark::DoNotOptimize(set.match(host));
}
BENCHMARK(shieldMatchMiss);

void shieldMatchHitInLastShield(benchmark::State& state) {
    const auto& set = sevenShields();
    const std::string host = "www.site1234-7.net";
    for (auto _ : state) benchmark::DoNotOptimize(set.match(host));
}
BENCHMARK(shieldMatchHitInLastShield);

// Many different hosts, so the look-ups do not all hit the same cache lines.
void shieldMatchManyHosts(benchmark::State& state) {
    const auto& set = sevenShields();
    std::vector<std::string> hosts;
    for (int i = 0; i < 4096; ++i)
        hosts.push_back("img" + std::to_string(i) + ".cdn.site" + std::to_string(i * 7) + ".example.com");
    std::size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(set.match(hosts[i++ & 4095]));
}
BENCHMARK(shieldMatchManyHosts);

void shieldSetDecode(benchmark::State& state) {
    const auto bytes = sevenShields().encode();
    for (auto _ : state) benchmark::DoNotOptimize(tolva::ShieldSet::decode(bytes));
    state.counters["bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(shieldSetDecode)->Unit(benchmark::kMillisecond);

}  // namespace
