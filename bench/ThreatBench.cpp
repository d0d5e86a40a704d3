/*
 * Times the building of a threat index from generated feeds and the questions then asked of it.
 * The feed texts are made once and shared; buildIndex() feeds them one after another into a fresh
 * index. The look-up, assessment and list benchmarks each keep a static index of their own, so
 * repeated calls by the benchmark library do not build it again.
 */
#include <benchmark/benchmark.h>

#include <string>

#include "threats/ThreatAssessment.h"

namespace {

using tolva::ThreatFeed;

// Feed texts in the published formats, 500,000 lines in all, in the catalogue's proportions of a
// busy day: mostly host and domain lists, a few hundred thousand addresses, a small range list.
struct FeedTexts {
    // The pointers refer to entries of ThreatFeed::builtIn(), which must outlive these texts.
    std::vector<std::pair<const ThreatFeed*, std::string>> feeds;
    // Counts generated entries without the header comment of each text; it is the basis of the
    // items per second.
    std::size_t lines = 0;
};

const ThreatFeed& feed(std::string_view id) {
    for (const auto& candidate : ThreatFeed::builtIn()) {
        if (candidate.id == id) return candidate;
    }
    // An id missing from the catalogue stops the run, rather than letting it measure a smaller
    // sample.
    std::abort();
}

// The last three parts are the low 24 bits of i, so addresses stay distinct below 16,777,216. The
// first part runs from 11 to 210.
std::string address(std::size_t i) {
    return std::to_string(11 + i % 200) + "." + std::to_string(i / 65536 % 256) + "." + std::to_string(i / 256 % 256) +
           "." + std::to_string(i % 256);
}

const FeedTexts& sampleFeeds() {
    static const FeedTexts texts = [] {
        FeedTexts result;
        const auto add = [&](std::string_view id, std::size_t count, auto line) {
            std::string text = "# generated sample of " + std::string(id) + "\n";
            for (std::size_t i = 0; i < count; ++i) text += line(i) + "\n";
            result.feeds.emplace_back(&feed(id), std::move(text));
            result.lines += count;
        };
        add("urlhaus", 150'000,
            [](std::size_t i) { return "127.0.0.1\tdl" + std::to_string(i) + ".malware-cdn.example"; });
        add("threatfox", 100'000, [](std::size_t i) { return "0.0.0.0 c2-" + std::to_string(i) + ".botnet.example"; });
        add("feodo", 90'000, [](std::size_t i) { return address(i); });
        // Multiplying by 256 makes the last part 0, so the address is the start of its /24. For i
        // = 3, address(768) gives 179.0.3.0.
        add("spamhaus-drop", 1'000, [](std::size_t i) { return address(i * 256) + "/24 ; SBL" + std::to_string(i); });
        add("phishing-army", 150'000,
            [](std::size_t i) { return "login-" + std::to_string(i) + ".bank-verify.example"; });
        add("openphish", 9'000,
            [](std::size_t i) { return "https://secure" + std::to_string(i) + ".example.top/verify/index.php"; });
        return result;
    }();
    return texts;
}

tolva::ThreatIndex buildIndex() {
    tolva::ThreatIndex index;
    for (const auto& [feed, text] : sampleFeeds().feeds) index.build(text, *feed);
    return index;
}

void threatIndexBuild500kLines(benchmark::State& state) {
    for (auto _ : state) {
        // The index lives for one iteration, so the time includes destroying it.
        auto index = buildIndex();
        benchmark::DoNotOptimize(index.domains.size());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * sampleFeeds().lines));
}
BENCHMARK(threatIndexBuild500kLines)->Unit(benchmark::kMillisecond);

void threatAssessmentOfOneDestination(benchmark::State& state) {
    static const auto index = buildIndex();
    for (auto _ : state) {
        // The host lies one label below dl4242.malware-cdn.example, which the urlhaus sample
        // lists. The address is in none of the samples: the entry ending in .0.16.9 is number
        // 4105, which starts with 116.
        auto assessment = tolva::ThreatAssessment::combine("cdn.dl4242.malware-cdn.example", "11.0.16.9", index,
                                                           ThreatFeed::builtIn(), false);
        benchmark::DoNotOptimize(assessment);
    }
}
BENCHMARK(threatAssessmentOfOneDestination)->Unit(benchmark::kMicrosecond);

// A server name as long as a TLS hello can carry, made of one-letter labels: the look-up must
// cost about what a real name does, not grow with the square of the length.
void threatLookupOfA64KiBName(benchmark::State& state) {
    static const auto index = buildIndex();
    std::string name;
    while (name.size() < 64 * 1024) name += "a.";
    // The listed name comes after 32,768 one-letter labels, for 65,560 characters in all.
    name += "dl42.malware-cdn.example";
    for (auto _ : state) benchmark::DoNotOptimize(index.lookup(name, std::nullopt));
}
BENCHMARK(threatLookupOfA64KiBName)->Unit(benchmark::kMicrosecond);

void filterListsFrom500kLines(benchmark::State& state) {
    static const auto index = buildIndex();
    // One iteration makes both lists, so the figure is their sum.
    for (auto _ : state) {
        benchmark::DoNotOptimize(index.domainList());
        benchmark::DoNotOptimize(index.addressList());
    }
}
BENCHMARK(filterListsFrom500kLines)->Unit(benchmark::kMillisecond);

}  // namespace
