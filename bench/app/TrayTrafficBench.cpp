// The application's CPU while only its tray icon shows: a minute still, and a minute while the
// filter daemon (on its simulated source) reports 200 new connections a second. Needs a display
// with a tray: scripts/on-desktop build/bin/sentora-bench --benchmark_filter=TrayOnly.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QEventLoop>
#include <QProcess>
#include <QSystemTrayIcon>
#include <QTimer>
#include <filesystem>
#include <fstream>

#include "BenchShell.h"
#include "LinkAddress.h"
#include "database/TolvaDatabase.h"
#include "firewall/Firewall.h"
#include "foundation/UUID.h"
#include "link/LinkExtensionClient.h"
#include "link/TolvaIDs.h"
#include "menubar/MenuTracking.h"
#include "rules/RuleStore.h"
#include "scheduling/BootClockScheduler.h"
#include "scheduling/GuiQueue.h"
#include "shell/AppModel.h"
#include "shell/FixedAppActivity.h"
#include "shell/StandInServices.h"
#include "shell/TrayEntry.h"
#include "support/TemporaryFolder.h"
#include "support/TestPaths.h"

namespace sentora {
namespace {

constexpr double measuredSeconds = 60;
// Flows start a second in and run long enough to cover the link's start and the measure.
constexpr double flowsFrom = 1;
constexpr double flowsFor = measuredSeconds + 40;

// A scenario of `perSecond` new flows a second, spread evenly, each to its own address.
void writeScenario(const std::filesystem::path& file, int perSecond) {
    std::ofstream out(file);
    out << "[";
    const int count = static_cast<int>(perSecond * flowsFor);
    for (int index = 0; index < count; ++index) {
        const double at = flowsFrom + static_cast<double>(index) / perSecond;
        out << (index ? "," : "") << R"({"at": )" << at << R"(, "open": {"id": ")" << tolva::UUID::random().uuidString()
            << R"(", "pid": 1, "host": "198.51.100.)" << index % 250 << R"(", "hostname": "host)" << index % 500
            << R"(.example.com", "port": 443}})";
    }
    out << "]";
}

// The running program's services, with its link going to the filter the benchmark started and
// a rule store of its own that lets every undecided flow through without asking.
class TrafficServices final : public StandInServices {
public:
    TrafficServices(std::filesystem::path socket, std::filesystem::path database, Scheduler& scheduler)
        : socket_(std::move(socket)), database_(std::move(database)), scheduler_(scheduler) {}

    std::unique_ptr<ExtensionClient> makeExtensionClient() override {
        return std::make_unique<LinkExtensionClient>(
            LinkExtensionClient::Configuration{
                .socketPath = socket_, .filter = tolva::platform::PeerRequirement(TOLVA_FILTER_PROGRAM, getuid())},
            scheduler_, std::make_shared<QtGuiQueue>());
    }
    std::unique_ptr<RuleStore> makeRuleStore(const Scheduler& clock) override {
        return std::make_unique<RuleStore>(RuleStore::Opened::at(database_), RuleStore::Machine::current(), clock);
    }

private:
    std::filesystem::path socket_;
    std::filesystem::path database_;
    Scheduler& scheduler_;
};

// The application with its tray icon and no window open, linked to the filter daemon, over a
// minute; reports the share of one core the whole process used (goals: ≤ 0.1 % still, ≤ 1 % at
// 200 new connections a second).
void BM_TrayOnly(benchmark::State& state) {
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        state.SkipWithError("no tray: run under scripts/on-desktop");
        return;
    }
    const int perSecond = static_cast<int>(state.range(0));
    for (auto _ : state) {
        tolva::testing::TemporaryFolder filterFolder;
        tolva::testing::TemporaryFolder appFolder;
        writeScenario(filterFolder / "flows.json", perSecond);
        {
            auto database = *tolva::TolvaDatabase::open(appFolder / "tolva.sqlite");
            auto settings = *database->filterSettings();
            settings.setMode(tolva::FilterSettings::Mode::silentAllow);
            (void)database->saveFilterSettings(settings);
        }
        QProcess filter;
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert("TOLVA_GROUP_DIR", QString::fromStdString(filterFolder.path().string()));
        environment.insert("TOLVA_LINK_DIR", QString::fromStdString(filterFolder.path().string()));
        filter.setProcessEnvironment(environment);
        filter.setStandardOutputFile(QProcess::nullDevice());
        filter.setStandardErrorFile(QProcess::nullDevice());
        filter.start(TOLVA_FILTER_PROGRAM,
                     {"--application", QString::fromStdString(std::filesystem::read_symlink("/proc/self/exe")),
                      "--scenario", QString::fromStdString((filterFolder / "flows.json").string())});
        const auto socket =
            *tolva::platform::LinkAddress::forService(tolva::TolvaIDs::filterMachService(), filterFolder.path());

        BootClockScheduler scheduler;
        FixedAppActivity activity(false);
        MenuTracking menuTracking;
        TrafficServices services(socket, appFolder / "tolva.sqlite", scheduler);
        AppModel model(services, {scheduler, activity, menuTracking});
        ModelWindows shown(model);
        TrayEntry tray(model, shown.commands, shown.windows);
        model.start();

        // Measured once the link is up and, under traffic, the flows arrive.
        QEventLoop ready;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (model.firewall().linkConnected() && (perSecond == 0 || model.eventsReceived() > 0)) ready.quit();
        });
        poll.start(100);
        QTimer::singleShot(30'000, &ready, &QEventLoop::quit);
        ready.exec();
        poll.stop();
        if (!model.firewall().linkConnected()) {
            state.SkipWithError("the filter daemon did not link");
            return;
        }
        runFor(2000);  // past the start-up's own work

        const auto eventsBefore = model.eventsReceived();
        const double cpuBefore = processSeconds();
        runFor(static_cast<int>(measuredSeconds * 1000));
        const double cpu = processSeconds() - cpuBefore;
        state.SetIterationTime(cpu);
        state.counters["cpuPercentOfCore"] = cpu / measuredSeconds * 100;
        state.counters["eventsPerSecond"] =
            static_cast<double>(model.eventsReceived() - eventsBefore) / measuredSeconds;
        filter.terminate();
        filter.waitForFinished(5000);
    }
}
BENCHMARK(BM_TrayOnly)->Arg(0)->Arg(200)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace sentora
