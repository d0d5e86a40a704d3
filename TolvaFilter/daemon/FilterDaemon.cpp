#include "daemon/FilterDaemon.h"

#include <spdlog/spdlog.h>
#include <unistd.h>

#include <future>

#include "LinkAddress.h"
#include "Log.h"
#include "ServiceManager.h"
#include "daemon/WorkQueueWatchdog.h"
#include "source/SimulatedScenario.h"

namespace tolva {
namespace {

std::expected<ExtensionXPCServer::Configuration, std::string> serverConfiguration(const FilterOptions& options) {
    auto name = ExtensionXPCServer::serviceName();
    auto socket = platform::LinkAddress::forService(name);
    if (!socket) return std::unexpected("no socket for " + name + ": " + socket.error().message);
    std::error_code error;
    auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return std::unexpected("cannot find this program: " + error.message());
    return ExtensionXPCServer::Configuration{
        .name = std::move(name),
        .socketPath = std::move(*socket),
        .applicationRequirement = platform::PeerRequirement(options.applicationProgram),
        .selfRequirement = platform::PeerRequirement(std::move(self), getuid()),
    };
}

}  // namespace

FilterDaemon::FilterDaemon(FilterOptions options) : options_(std::move(options)) {}

FilterDaemon::~FilterDaemon() = default;

int FilterDaemon::run(SignalWaiter& signals) {
    auto log = platform::logger("filter");
    std::optional<SimulatedScenario> scenario;
    if (options_.scenario) {
        auto loaded = SimulatedScenario::load(*options_.scenario);
        if (!loaded) {
            log->critical("scenario {}: {}", options_.scenario->string(), loaded.error());
            return 2;
        }
        scenario = std::move(*loaded);
    }
    auto configuration = serverConfiguration(options_);
    if (!configuration) {
        log->critical("{}", configuration.error());
        platform::ServiceManager::notifyStatus(configuration.error());
        return 1;
    }

    provider_ = FilterDataProvider::make({
        .clock = clock_,
        .work = work_,
        .listenerQueue = listenerQueue_,
        .batcherQueue = batcherQueue_,
        .source = source_,
        .identities = std::make_shared<UnknownIdentityResolver>(),
        .server = std::move(*configuration),
    });
    source_.setDelegate(provider_);

    std::promise<std::optional<FlowSourceError>> started;
    provider_->startFilter([&started](std::optional<FlowSourceError> error) { started.set_value(std::move(error)); });
    if (auto error = started.get_future().get()) {
        platform::ServiceManager::notifyStatus("cannot filter: " + error->message);
        provider_->stopFilter(0, [] {});
        return 1;
    }
    if (scenario) scenario->play(source_, sourceQueue_);
    platform::ServiceManager::notifyReady();
    platform::ServiceManager::notifyStatus("filtering the simulated source");

    WorkQueueWatchdog watchdog(work_, platform::ServiceManager::notifyWatchdog);
    const auto timeout = platform::ServiceManager::watchdogTimeout();
    const auto tick = timeout ? std::optional<double>(*timeout / 2) : std::nullopt;
    std::optional<int> signal;
    while (!(signal = signals.wait(tick))) watchdog.tick();

    platform::ServiceManager::notifyStopping();
    provider_->stopFilter(*signal, [] {});
    source_.stop();
    return 0;
}

}  // namespace tolva
