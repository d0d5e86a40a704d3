// What the Suggestions page costs while the user scrolls 2,000 destinations that no rule decided:
// frame times of its list scrolling without a stop (goal: ≤ 33 ms a frame on 2 cores with the
// software renderer; run with `taskset -c 0,1` under Xvfb).

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "ScrolledList.h"
#include "connections/ConnectionStore.h"
#include "flow/FlowEvent.h"
#include "navigation/Page.h"

namespace sentora {
namespace {

constexpr int unmatched = 2'000;

// Destinations of 40 unpackaged programs, none decided by a rule, one every 3 s back from `now`.
std::vector<tolva::FlowEvent> undecided(tolva::Date now) {
    std::vector<tolva::FlowEvent> batch(static_cast<std::size_t>(unmatched));
    for (int index = 0; index < unmatched; ++index) {
        auto& event = batch[static_cast<std::size_t>(index)];
        event.id = tolva::UUID::random();
        event.kind = tolva::FlowEvent::Kind::opened;
        event.timestamp = now.addingSeconds(-3.0 * index);
        event.app.path = "/opt/tools/bin/tool" + std::to_string(index % 40);
        event.remoteIP = "10.1." + std::to_string(index / 256 % 256) + "." + std::to_string(index % 256);
        event.remoteHost = "api" + std::to_string(index) + ".service" + std::to_string(index % 90) + ".example.com";
        event.remotePort = 443;
        event.verdict = index % 5 == 0 ? tolva::Action::deny : tolva::Action::allow;
    }
    return batch;
}

void BM_SuggestionsScroll(benchmark::State& state) {
    ScrolledList page({{"snapshot", false}, {"startPage", static_cast<int>(Page::suggested)}},
                      [](AppModel& model) { model.connections().ingest(undecided(tolva::Date::now())); });
    page.measure(state, "suggestionList");
}
BENCHMARK(BM_SuggestionsScroll)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace sentora
