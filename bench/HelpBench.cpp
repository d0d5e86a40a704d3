#include <benchmark/benchmark.h>

#include "help/HelpEngine.h"

// The help search: one question once the engine is built (the help window asks this after every
// pause in typing; the goal is at most 5 ms), and the first build of the engine over the whole
// catalogue, which the application's start-up pays off the GUI thread.

namespace {

using namespace tolva;

void helpQueryWarm(benchmark::State& state, const char* question) {
    HelpEngine engine;
    engine.warmUp();
    for (auto _ : state) benchmark::DoNotOptimize(engine.search(question));
}
BENCHMARK_CAPTURE(helpQueryWarm, plainWish, "stop my kids seeing adult sites")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(helpQueryWarm, twoWords, "kill switch")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(helpQueryWarm, nothingFound, "how do I make coffee with this")->Unit(benchmark::kMicrosecond);

void helpFirstBuild(benchmark::State& state) {
    for (auto _ : state) {
        HelpEngine engine;
        engine.warmUp();
        benchmark::DoNotOptimize(engine);
    }
}
BENCHMARK(helpFirstBuild)->Unit(benchmark::kMillisecond);

}  // namespace
