#include <benchmark/benchmark.h>

#include <unistd.h>

#include "flow/ProcessInfoProbe.h"
#include "hosts/Categorizer.h"

namespace {

// One flow categorised with the shipped tables: a name found by its suffix, a name that falls
// through to the word heuristic, and a nameless address found in the range table.
void categorizeFlow(benchmark::State& state) {
    const auto& categorizer = tolva::Categorizer::shared();
    const char* hosts[] = {"www.google-analytics.com", "telemetry-eu.unlisted-vendor.example", nullptr};
    const auto* host = hosts[state.range(0)];
    for (auto _ : state) {
        benchmark::DoNotOptimize(categorizer.category(host ? std::optional<std::string_view>(host) : std::nullopt,
                                                      "170.114.4.20", tolva::NetProto::udp, 8801));
    }
}
BENCHMARK(categorizeFlow)->Arg(0)->Arg(1)->Arg(2);

// The liveness check the rule engine makes for a rule that lives until its app quits.
void processLiveness(benchmark::State& state) {
    const auto pid = static_cast<std::int32_t>(getpid());
    const auto seenAt = tolva::Date::now();
    for (auto _ : state) benchmark::DoNotOptimize(tolva::ProcessInfoProbe::isProcessAlive(pid, seenAt));
}
BENCHMARK(processLiveness);

}  // namespace
