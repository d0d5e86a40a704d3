#include <benchmark/benchmark.h>

#include "orders/CommandInterpreter.h"
#include "orders/OrderText.h"
#include "orders/TimePhrases.h"

// Reading one typed order, as the command centre does for every order the user sends: the time
// phrase taken off, then the recognisers in turn. The tables are built before timing starts.

namespace {

using namespace tolva;

void orderParse(benchmark::State& state, const char* order) {
    benchmark::DoNotOptimize(CommandInterpreter::parse("warm up"));
    for (auto _ : state) benchmark::DoNotOptimize(CommandInterpreter::parseScheduled(order));
}

BENCHMARK_CAPTURE(orderParse, typicalRule, "Block Slack from reaching Google at night")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(orderParse, frenchShield, "bloque les réseaux sociaux pour mes enfants")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(orderParse, chineseRule, "屏蔽抖音晚上")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(orderParse, nothingUnderstood, "what happened to my laptop yesterday afternoon")
    ->Unit(benchmark::kMicrosecond);

void orderNormalize(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(CommandInterpreter::normalize("Don’t BLOCK Zoom’s traffic, s’il te plaît!"));
}
BENCHMARK(orderNormalize)->Unit(benchmark::kMicrosecond);

}  // namespace
