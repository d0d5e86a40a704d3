#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "AllocationCount.h"
#include "LoadedFilter.h"
#include "attribution/AuditToken.h"
#include "foundation/ThreadSerialQueue.h"
#include "provider/FilterDataProvider.h"
#include "source/SimulatedFlowSource.h"
#include "support/InertFlow.h"

namespace {

using namespace tolva;

using bench::appNumber;
using bench::siteName;

constexpr int apps = bench::loadedApps, sites = bench::loadedSites, resolverPid = 53;

// CPU time this thread has used, in nanoseconds: unlike the wall clock, it does not count the
// time other processes on a loaded machine take from the thread.
double threadCPUNanos() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e9 + static_cast<double>(now.tv_nsec);
}

std::string siteAddress(int site) { return "10.1." + std::to_string(site / 250) + "." + std::to_string(site % 250); }

// Identities as a warm cache gives them: a copy of a known program.
class WarmIdentities final : public IdentityResolving {
public:
    WarmIdentities() {
        for (int app = 0; app < apps; ++app) known_.push_back(appNumber(app));
    }
    using IdentityResolving::resolve;
    ResolvedIdentity resolve(std::optional<std::span<const std::uint8_t>> token,
                             const std::optional<RecordedProgram>&) override {
        const auto read = token ? AuditToken::read(*token) : std::nullopt;
        if (!read) return {.app = AppIdentity::unknown, .unidentified = true};
        if (read->pid == resolverPid) return {resolver_, resolverPid};
        return {known_[static_cast<std::size_t>(read->pid % apps)], read->pid};
    }
    bool isOnExternalDrive(std::string_view) override { return false; }

private:
    std::vector<AppIdentity> known_;
    AppIdentity resolver_{std::nullopt, std::nullopt, "/usr/lib/systemd/systemd-resolved"};
};

std::shared_ptr<SourceFlow> flowOf(int pid, std::string address, std::optional<std::string> name = std::nullopt) {
    FlowDescription description;
    description.identifier = UUID::random();
    description.processAuditToken = AuditToken{.pid = pid, .pidVersion = 1}.bytes();
    description.remoteEndpoint = FlowEndpoint{std::move(address), 8443};
    description.remoteHostname = std::move(name);
    return std::make_shared<testing::InertFlow>(std::move(description));
}

// The verdict on one new flow that a rule allows, end to end: the identity from a warm cache,
// the name of its address from the DNS cache, the decision of an engine with 10,000 rules,
// 200,000 threat names and a 100,000-name shield, the tracker, and the event's hand-over to the
// batcher. Each thread first decides as many flows untimed, so that the tracker is full and the
// heap warm, as in a filter that has run a while. Each flow is timed alone; the figures are the
// median and the 99th percentile of all timed flows of all threads, with the mean CPU time and
// the allocations of one flow.
void decideNewFlows(benchmark::State& state, bool closeFlows) {
    const auto threads = static_cast<int>(state.range(0));
    constexpr int flowsPerThread = 20'000;
    constexpr std::size_t keptOpen = 1'000;
    std::string pattern = "/tmp/tolva-bench-XXXXXX";
    const std::filesystem::path folder = mkdtemp(pattern.data());
    SystemClock clock;
    ThreadSerialQueue work, listener, batcher;
    SimulatedFlowSource source;
    auto provider = FilterDataProvider::make({
        .clock = clock,
        .work = work,
        .listenerQueue = listener,
        .batcherQueue = batcher,
        .source = source,
        .identities = std::make_shared<WarmIdentities>(),
        .server = {.name = "bench",
                   .socketPath = folder / "filter.sock",
                   .applicationRequirement = platform::PeerRequirement("/nonexistent"),
                   .selfRequirement = platform::PeerRequirement(std::filesystem::read_symlink("/proc/self/exe"))},
        .databaseLocation = [&]() -> std::expected<std::filesystem::path, DatabaseError> {
            return std::unexpected(DatabaseError::coding("no database in this run"));
        },
    });
    provider->startFilter([](std::optional<FlowSourceError>) {});
    provider->rulesDidChange(bench::tenThousandRules());
    provider->settingsDidChange(bench::loadedSettings());
    provider->shieldsDidChange(bench::loadedShields());
    work.sync([] {});
    // The system's resolver looked every site up.
    for (int site = 0; site < sites; ++site)
        provider->handleNewFlow(flowOf(resolverPid, siteAddress(site), siteName(site)));

    // Flows of app k go to sites of k's rules that allow (site ≡ k mod 50, not a multiple of 4).
    std::vector<std::vector<std::shared_ptr<SourceFlow>>> flows(static_cast<std::size_t>(threads));
    for (int t = 0; t < threads; ++t) {
        for (int i = 0; i < 2 * flowsPerThread; ++i) {
            const int app = (i * 7 + t) % apps;
            int site = app + apps * ((i / apps) % (sites / apps));
            if (site % 4 == 0) site = (site + apps) % sites;
            if (site % 4 == 0) site = (site + 2 * apps) % sites;
            flows[static_cast<std::size_t>(t)].push_back(flowOf(1000 + app, siteAddress(site)));
        }
    }
    std::vector<std::vector<double>> nanos(static_cast<std::size_t>(threads), std::vector<double>(flowsPerThread));
    std::atomic<int> dropped = 0;
    std::atomic<std::uint64_t> allocations = 0;
    std::vector<double> cpuNanos(static_cast<std::size_t>(threads));
    for (auto _ : state) {
        std::vector<std::thread> running;
        for (int t = 0; t < threads; ++t) {
            running.emplace_back([&, t] {
                auto& mine = nanos[static_cast<std::size_t>(t)];
                const auto& own = flows[static_cast<std::size_t>(t)];
                // With closing flows, each flow closes `keptOpen` flows after it opened.
                const auto closeOld = [&](std::size_t opened) {
                    if (closeFlows && opened >= keptOpen) {
                        provider->handleReport(
                            {.flow = own[opened - keptOpen], .event = FlowReport::Event::flowClosed});
                    }
                };
                for (std::size_t i = 0; i < flowsPerThread; ++i) {
                    provider->handleNewFlow(own[i]);
                    closeOld(i);
                }
                std::uint64_t allocated = 0;
                const double cpuBefore = threadCPUNanos();
                for (std::size_t i = 0; i < flowsPerThread; ++i) {
                    const auto allocatedBefore = bench::allocationsOnThisThread();
                    const auto start = std::chrono::steady_clock::now();
                    const auto verdict = provider->handleNewFlow(own[flowsPerThread + i]);
                    mine[i] =
                        std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
                    allocated += bench::allocationsOnThisThread() - allocatedBefore;
                    if (verdict.kind == NewFlowVerdict::Kind::drop) ++dropped;
                    closeOld(flowsPerThread + i);
                }
                cpuNanos[static_cast<std::size_t>(t)] = threadCPUNanos() - cpuBefore;
                allocations += allocated;
            });
        }
        for (auto& thread : running) thread.join();
    }
    std::vector<double> all;
    for (const auto& mine : nanos) all.insert(all.end(), mine.begin(), mine.end());
    std::ranges::sort(all);
    state.counters["median_us"] = all[all.size() / 2] / 1000;
    state.counters["p99_us"] = all[all.size() * 99 / 100] / 1000;
    state.counters["dropped"] = dropped.load();
    // The mean CPU time of one verdict, the clock readings around it included (and the closing
    // report of an earlier flow, when flows close).
    double cpu = 0;
    for (const double used : cpuNanos) cpu += used;
    state.counters["cpu_us_per_flow"] = cpu / static_cast<double>(all.size()) / 1000;
    state.counters["allocs_per_flow"] = static_cast<double>(allocations.load()) / static_cast<double>(all.size());
    provider->stopFilter(0, [] {});
    std::filesystem::remove_all(folder);
}

void newFlowVerdict(benchmark::State& state) { decideNewFlows(state, false); }
BENCHMARK(newFlowVerdict)->Arg(1)->Arg(8)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// The same with flows that close, as they do: each thread keeps its last 1,000 flows open, so
// the tracker stays below its limit and never forgets a flow to make room.
void newFlowVerdictClosingFlows(benchmark::State& state) { decideNewFlows(state, true); }
BENCHMARK(newFlowVerdictClosingFlows)->Arg(1)->Arg(8)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
