/*
 * Times JSON encoding and decoding separately, for one sample rule and for a batch of sample flow
 * events. Each benchmark prepares its input before the loop, so a decoding figure leaves out the
 * encoding that produced its bytes.
 */
#include <benchmark/benchmark.h>

#include "SampleRecords.h"

namespace {

constexpr std::size_t batchSize = 5000;

void ruleEncode(benchmark::State& state) {
    const auto rule = tolva::bench::sampleRule();
    for (auto _ : state) benchmark::DoNotOptimize(tolva::JSON::encode(rule));
}
BENCHMARK(ruleEncode);

void ruleDecode(benchmark::State& state) {
    const auto bytes = tolva::JSON::encode(tolva::bench::sampleRule());
    for (auto _ : state) benchmark::DoNotOptimize(tolva::JSON::decode<tolva::Rule>(bytes));
}
BENCHMARK(ruleDecode);

// A batch of flow events as the filter sends it, without the socket.
void flowEventBatchEncode(benchmark::State& state) {
    const auto batch = tolva::bench::sampleFlowEvents(batchSize);
    for (auto _ : state) benchmark::DoNotOptimize(tolva::JSON::encode(batch));
    // Counts events rather than batches, so the reported rate stays comparable if `batchSize`
    // changes.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * batchSize));
}
BENCHMARK(flowEventBatchEncode)->Unit(benchmark::kMillisecond);

void flowEventBatchDecode(benchmark::State& state) {
    const auto bytes = tolva::JSON::encode(tolva::bench::sampleFlowEvents(batchSize));
    // Each pass decodes into a new vector, so its allocation and release are part of the time.
    for (auto _ : state) benchmark::DoNotOptimize(tolva::JSON::decode<std::vector<tolva::FlowEvent>>(bytes));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * batchSize));
}
BENCHMARK(flowEventBatchDecode)->Unit(benchmark::kMillisecond);

}  // namespace
