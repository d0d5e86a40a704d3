// The shield lists' figures: a list of 1,000,000 names turned on. Its parsing, hashing and sorting
// run away from the GUI thread; the GUI thread only stores the choice and then swaps the finished
// set in and hands it to the filter. Goal: no GUI-thread piece longer than 16 ms. The background
// load's time and the process's peak memory are reported beside it.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <fstream>
#include <memory>

#include "database/TolvaDatabase.h"
#include "link/ExtensionClient.h"
#include "parental/ShieldListService.h"
#include "rules/RuleStore.h"
#include "scheduling/BackgroundWork.h"
#include "scheduling/ManualScheduler.h"
#include "support/TemporaryFolder.h"
#include "support/TestDatabase.h"

namespace sentora {
namespace {

constexpr int listNames = 1'000'000;

// Takes the shield file as the link does: by value, then lets it go.
struct ShieldLink final : ExtensionClient {
    LinkState state() const override { return LinkState::connectedWith(true); }
    void connect() override {}
    void sendRules(std::span<const tolva::Rule>) override {}
    void sendSettings(const tolva::FilterSettings&) override {}
    void sendEncodedSettings(std::vector<std::uint8_t>) override {}
    void sendShields(std::vector<std::uint8_t> file) override { bytes = file.size(); }
    std::size_t bytes = 0;
};

// Work held until the benchmark runs it, so each side is timed on its own.
struct HeldWork final : BackgroundWork {
    void run(Job job) override { held = std::move(job); }
    using BackgroundWork::run;
    Job held;
};

double millisecondsOf(const std::function<void()>& step) {
    const auto start = std::chrono::steady_clock::now();
    step();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

long peakResidentKilobytes() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void BM_MillionNameListTurnedOn(benchmark::State& state) {
    tolva::testing::TemporaryFolder cache;
    {
        std::ofstream list(cache / "dravik-pro.txt");
        for (int name = 0; name < listNames; ++name) list << "tracker" << name << ".ads-" << name % 977 << ".example\n";
    }
    ManualScheduler clock(tolva::Date::now());
    ShieldLink link;
    double guiApply = 0, background = 0, guiInstall = 0;
    const auto peakBefore = peakResidentKilobytes();
    for (auto _ : state) {
        RuleStore rules(RuleStore::Opened{tolva::testing::inMemoryDatabase(), std::nullopt}, RuleStore::Machine{},
                        clock, {});
        rules.setExtensionClient(&link);
        HeldWork held;
        ShieldListService service(&rules, clock,
                                  {.cacheFolder = cache.path(), .background = &held, .curatedNames = [](tolva::Shield) {
                                       return std::vector<std::string>{};
                                   }});
        guiApply = millisecondsOf([&] { service.setShield(tolva::Shield::adsTrackers, true); });
        std::function<void()> install;
        background = millisecondsOf([&] { install = held.held(); });
        guiInstall = millisecondsOf(install);
        benchmark::DoNotOptimize(link.bytes);
    }
    state.counters["gui_apply_ms"] = guiApply;
    state.counters["background_load_ms"] = background;
    state.counters["gui_install_ms"] = guiInstall;
    state.counters["peak_rss_growth_MB"] = static_cast<double>(peakResidentKilobytes() - peakBefore) / 1024.0;
    state.counters["shield_file_MB"] = static_cast<double>(link.bytes) / (1024.0 * 1024.0);
}
BENCHMARK(BM_MillionNameListTurnedOn)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sentora
