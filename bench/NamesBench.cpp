// What an unnamed flow pays for reading the system resolver's reports already sent, before the
// filter gives up on naming it: the monitor connected to a resolver that has sent nothing.

#include <benchmark/benchmark.h>

#include "names/ResolverMonitor.h"
#include "support/ResolverPeer.h"
#include "support/TemporaryFolder.h"

namespace tolva {
namespace {

void resolverMonitorCatchUp(benchmark::State& state) {
    testing::TemporaryFolder folder;
    const auto path = folder / "io.systemd.Resolve.Monitor";
    testing::ResolverPeer resolver(path);
    const auto monitor = ResolverMonitor::start(
        path, [](const auto&) {}, 0.01);
    if (!monitor) return state.SkipWithError(monitor.error().c_str());
    if (!resolver.acceptSubscription()) return state.SkipWithError("the monitor did not subscribe");
    for (auto _ : state) (*monitor)->catchUp();
}
BENCHMARK(resolverMonitorCatchUp);

}  // namespace
}  // namespace tolva
