#include <benchmark/benchmark.h>

#include "rules/Rule.h"

namespace {

tolva::Rule sampleRule() {
    return tolva::Rule{
        .id = tolva::UUID::random(),
        .app = tolva::AppIdentity{"com.example.Browser", "ABCDE12345",
                                  "/Applications/Browser.app/Contents/MacOS/Browser", false, false},
        .direction = tolva::Direction::outbound,
        .remote = tolva::RemoteMatcher::domain("example.com"),
        .port = tolva::PortRange{443, 443},
        .proto = tolva::NetProto::tcp,
        .action = tolva::Action::allow,
        .lifetime = tolva::Lifetime::forever(),
        .enabled = true,
        .createdAt = tolva::Date::now(),
    };
}

void ruleEncode(benchmark::State& state) {
    const auto rule = sampleRule();
    for (auto _ : state) benchmark::DoNotOptimize(tolva::JSON::encode(rule));
}
BENCHMARK(ruleEncode);

void ruleDecode(benchmark::State& state) {
    const auto bytes = tolva::JSON::encode(sampleRule());
    for (auto _ : state) benchmark::DoNotOptimize(tolva::JSON::decode<tolva::Rule>(bytes));
}
BENCHMARK(ruleDecode);

}  // namespace
