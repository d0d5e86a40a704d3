// The thinking waves' figure: one frame of the four ribbons at the Ask bar's size (780 × 54 points)
// at a pixel ratio of 1 and 2, the time moving a thirtieth of a second each frame (goal 4 ms).

#include <benchmark/benchmark.h>

#include "assistant/AIWaves.h"
#include "assistant/ThinkingWaves.h"

namespace sentora {
namespace {

void wavesFrame(benchmark::State& state) {
    const double scale = static_cast<double>(state.range(0));
    const auto colors = ThinkingWaves::colors(tolva::SecurityLevel::home, false);
    double t = 598'000'000;
    for (auto _ : state) {
        benchmark::DoNotOptimize(AIWaves::render(QSizeF(780, 54), scale, t, colors));
        t += 1.0 / 30;
    }
}
BENCHMARK(wavesFrame)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sentora
