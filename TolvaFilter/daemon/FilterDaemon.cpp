#include "daemon/FilterDaemon.h"

#include <spdlog/spdlog.h>
#include <unistd.h>

#include <cstdio>
#include <future>

#include "DescriptorLimit.h"
#include "ExecutedPrograms.h"
#include "LinkAddress.h"
#include "Log.h"
#include "ServiceManager.h"
#include "attribution/IdentityResolver.h"
#include "attribution/ProcessAgentResolver.h"
#include "daemon/DescriptorBudget.h"
#include "daemon/FilterWatchdog.h"
#include "daemon/FolderLock.h"
#include "json/JSON.h"
#include "kernel/ConnectRecords.h"
#include "kernel/KernelFlowSource.h"
#include "kernel/SocketOwners.h"
#include "kernel/VerdictCache.h"
#include "link/TolvaIDs.h"
#include "names/ResolverMonitor.h"
#include "source/SimulatedScenario.h"

namespace tolva {
namespace {

// A prompt's countdown is how long its connection is held: the longest the settings allow is what
// the kernel source holds, less the time the filter keeps to answer before it.
static_assert(KernelFlowSource::defaultMaximumHold - FilterDataProvider::holdMargin ==
              FilterSettings::longestPromptDeadline);

std::expected<ExtensionXPCServer::Configuration, std::string> serverConfiguration(const FilterOptions& options) {
    auto name = TolvaIDs::filterMachService();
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

// The machine's real flows; the process behind each from the BPF connect records when the kernel
// takes them, else from the socket tables and /proc. With BPF, `executed` captures the programs
// processes execute, so that one that sent a datagram and exited is still named. `gaps` gets the
// ways in which a flow's program may go unnamed.
std::unique_ptr<FlowSource> kernelSource(const FilterOptions& options, const DescriptorBudget& budget,
                                         spdlog::logger& log, std::shared_ptr<platform::ExecutedPrograms>& executed,
                                         std::vector<AttributionGap>& gaps) {
    std::shared_ptr<ConnectRecords> records;
    std::shared_ptr<UndecidedSockets> undecided;
    std::shared_ptr<SocketEnds> socketEnds;
    std::shared_ptr<VerdictCache> verdicts;
    if (options.bpf) {
        // The match programs first: the connect programs share their sockets and ring.
        if (auto sockets = UndecidedSockets::load()) {
            undecided = std::move(*sockets);
            log.info("datagrams are decided by socket");
        } else {
            log.warn("datagrams are decided when connection tracking calls them new ({})", sockets.error());
        }
        auto loaded = ConnectRecords::load(undecided.get());
        if (loaded) {
            records = std::move(*loaded);
            if (records->readsPrograms()) {
                log.info("process attribution: BPF connect records with each process's program");
            } else {
                gaps.push_back(AttributionGap::noProgramRecords);
                log.warn(
                    "process attribution: BPF connect records without programs (reading tasks takes CAP_PERFMON): a "
                    "program that executes another after connecting is named by the later one");
            }
        } else {
            gaps.push_back(AttributionGap::noConnectRecords);
            log.warn("process attribution: socket tables and /proc ({})", loaded.error());
        }
        if (auto made = VerdictCache::make(records, undecided)) {
            verdicts = std::move(*made);
        } else {
            log.info("every new flow goes to the queue ({})", made.error());
        }
        if (auto ends = SocketEnds::load()) {
            socketEnds = std::move(*ends);
        } else {
            log.warn("TCP byte counts are taken from packet counts ({})", ends.error());
        }
        if (auto started = platform::ExecutedPrograms::start(budget.executedPrograms)) {
            executed = std::move(*started);
        } else {
            gaps.push_back(AttributionGap::noProcessEvents);
            log.warn("programs that exit at once after sending are named only when seen before ({})", started.error());
        }
    } else {
        gaps.insert(gaps.end(), {AttributionGap::noConnectRecords, AttributionGap::noProcessEvents});
        log.info("process attribution: socket tables and /proc (BPF turned off)");
    }
    return std::make_unique<KernelFlowSource>(KernelFlowSource::Configuration{
        .queueNumber = options.queueNumber,
        .peekQueueNumber = options.peekQueueNumber,
        .marks = *MarkBits::fromMask(options.markMask),
        .socketEnds = std::move(socketEnds),
        .owners = std::make_shared<SocketOwners>(records, "/proc", undecided, executed, budget.processHandles),
        .undecidedSockets = undecided,
        .verdicts = std::move(verdicts),
    });
}

// What the application would receive, one line per batch on standard output.
void printEvents(std::span<const FlowEvent> events) {
    const auto bytes = JSON::encode(std::vector<FlowEvent>(events.begin(), events.end()));
    std::fwrite("events ", 1, 7, stdout);
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

}  // namespace

FilterDaemon::FilterDaemon(FilterOptions options) : options_(std::move(options)) {
    if (options_.simulated) {
        auto simulated = std::make_unique<SimulatedFlowSource>();
        simulated_ = simulated.get();
        source_ = std::move(simulated);
    }
}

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
    // Before anything of the folder's is read or written: a second filter on it changes nothing.
    std::optional<FolderLock> folderLock;
    if (const auto database = TolvaDatabase::defaultURL()) {
        auto taken = FolderLock::take(database->parent_path());
        if (!taken) {
            log->critical("{}", taken.error());
            platform::ServiceManager::notifyStatus(taken.error());
            return 1;
        }
        folderLock.emplace(std::move(*taken));
    }

    // Any user can make the pools of descriptors grow: they get shares of a limit raised as far as
    // it goes, and a look-up never runs out.
    const auto limit = platform::raiseDescriptorLimit();
    const auto budget = DescriptorBudget::forLimit(limit);
    log->info("up to {} open files, {} of them for programs run lately and the processes behind flows", limit,
              budget.total());
    std::shared_ptr<platform::ExecutedPrograms> executed;
    std::vector<AttributionGap> attributionGaps;
    if (!source_) source_ = kernelSource(options_, budget, *log, executed, attributionGaps);
    // Simulated flows name fictional processes; real ones are judged by what they run and by
    // the processes that started them.
    std::shared_ptr<IdentityResolving> identities;
    std::shared_ptr<AgentResolving> agents;
    if (simulated_) {
        identities = std::make_shared<UnknownIdentityResolver>();
        agents = std::make_shared<NoAgentResolver>();
    } else {
        auto platform = IdentityResolver::Platform::system(budget.processFolders);
        platform.executed = executed;
        identities = std::make_shared<IdentityResolver>(std::move(platform));
        agents = std::make_shared<ProcessAgentResolver>();
    }
    provider_ = FilterDataProvider::make({
        .clock = clock_,
        .work = work_,
        .listenerQueue = listenerQueue_,
        .batcherQueue = batcherQueue_,
        .source = *source_,
        .identities = std::move(identities),
        .agents = std::move(agents),
        .server = std::move(*configuration),
        // Names the system's resolver looked up, also where the wire hides them (DNS over TLS).
        .systemResolverMonitor =
            simulated_ ? std::filesystem::path() : std::filesystem::path(ResolverMonitor::defaultSocket),
        .eventTap = scenario ? printEvents : std::function<void(std::span<const FlowEvent>)>(),
        .attributionGaps = std::move(attributionGaps),
    });
    source_->setDelegate(provider_);

    std::promise<std::optional<FlowSourceError>> started;
    provider_->startFilter([&started](std::optional<FlowSourceError> error) { started.set_value(std::move(error)); });
    if (auto error = started.get_future().get()) {
        platform::ServiceManager::notifyStatus("cannot filter: " + error->message);
        provider_->stopFilter(0, [] {});
        return 1;
    }
    if (scenario) scenario->play(*simulated_, sourceQueue_);
    platform::ServiceManager::notifyReady();
    platform::ServiceManager::notifyStatus(simulated_ ? "filtering the simulated source" : "filtering new flows");

    FilterWatchdog watchdog(
        work_, [source = source_.get()] { return source->readerRounds(); }, platform::ServiceManager::notifyWatchdog);
    const auto timeout = platform::ServiceManager::watchdogTimeout();
    const auto tick = timeout ? std::optional<double>(*timeout / 2) : std::nullopt;
    std::optional<int> signal;
    while (!(signal = signals.wait(tick))) watchdog.tick();

    platform::ServiceManager::notifyStopping();
    provider_->stopFilter(*signal, [] {});
    source_->stop();
    return 0;
}

}  // namespace tolva
