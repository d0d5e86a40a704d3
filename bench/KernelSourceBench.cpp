// The filter on the kernel's queue against no filter, in the same run: connect latency (IPv4 and
// IPv6, back to back and 100 ms apart, with the floor of any filter on the queue and the price
// of two wake-ups beside the latter), a new UDP flow, a DNS look-up, the first connect of an
// old process among many and a burst of parallel connects (also on a loaded machine), each
// decided by a rule among 10,000; and a DNS answer read from its copy. Each runs in namespaces of
// its own (root only; skipped otherwise) and reports the added median, p90 and p99 in
// microseconds as counters. Samples through the filter alternate with samples in a second
// namespace pair without one, so that both sides see the same load, however it changes; the
// second pair's connects still pass the connect programs the filter attaches to every process.

#include <benchmark/benchmark.h>
#include <bpf/libbpf.h>
#include <fcntl.h>
#include <fmt/format.h>
#include <sched.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <thread>

#include "Command.h"
#include "DecideEveryConnect.skel.h"
#include "LoadedFilter.h"
#include "attribution/IdentityResolver.h"
#include "foundation/ThreadSerialQueue.h"
#include "inspection/DNSParser.h"
#include "kernel/CgroupRoot.h"
#include "kernel/ConnectRecords.h"
#include "kernel/InboundStreams.h"
#include "kernel/KernelFlowSource.h"
#include "kernel/KernelTestSupport.h"
#include "kernel/SocketOwners.h"
#include "kernel/UndecidedSockets.h"
#include "kernel/VerdictCache.h"
#include "names/ScopedDNSCache.h"
#include "provider/FilterDataProvider.h"
#include "support/FilterTestSupport.h"
#include "support/QuietDelegate.h"
#include "support/SpawnedProcess.h"
#include "support/TemporaryFolder.h"
#include "support/TestPaths.h"

namespace tolva {
namespace {

using namespace std::chrono_literals;
using testing::NamespacePair;
using Clock = std::chrono::steady_clock;

constexpr std::uint16_t tcpPort = 8080;
constexpr std::uint16_t udpPort = 5300;
constexpr std::uint16_t dnsPort = 53;

// What the filter's allow asks of the source for a flow: reports always, and the inbound bytes of
// flows to the DNS port, which it reads for names as the filter does.
class ReadingFilter final : public testing::QuietDelegate {
public:
    NewFlowVerdict handleNewFlow(const std::shared_ptr<SourceFlow>& flow) override {
        auto verdict = flow->description().remoteEndpoint->port == dnsPort
                           ? NewFlowVerdict::filterData(true, 4096, false, 0)
                           : NewFlowVerdict::allow();
        verdict.shouldReport = true;
        verdict.statisticsReportFrequency = NewFlowVerdict::ReportFrequency::medium;
        return verdict;
    }
    DataVerdict handleInboundData(const SourceFlow&, std::uint64_t, std::span<const std::uint8_t> bytes) override {
        names_.insert(AppIdentity::unknown, 0, 0, DNSParser::parse(bytes), Date::now());
        ++answers;
        return DataVerdict::passAndPeek(bytes.size(), 4096);
    }

    std::atomic<int> answers = 0;

private:
    ScopedDNSCache names_{20'000, 600, {}};
};

// What a sample that did not complete counts as: far above every goal.
constexpr double failedSample = 1e6;

double microseconds(Clock::duration duration) { return std::chrono::duration<double, std::micro>(duration).count(); }

double percentile(std::vector<double> samples, double fraction) {
    if (samples.empty()) return 0;
    std::sort(samples.begin(), samples.end());
    return samples[std::min(samples.size() - 1, static_cast<std::size_t>(fraction * samples.size()))];
}

// The rules that let the measured programs (this one and the old clients) reach the test server,
// over either family.
std::vector<Rule> serverRules() {
    std::vector<Rule> rules;
    for (const auto* server : {NamespacePair::serverV4, NamespacePair::serverV6}) {
        Rule rule{.id = UUID::random(), .createdAt = Date::now()};
        rule.remote = RemoteMatcher::ip(server);
        rule.action = Action::allow;
        rules.push_back(std::move(rule));
    }
    return rules;
}

// The floor's connect programs, attached at the cgroup root while this lives: they decide every
// socket at its connect in the map the filter's match programs read, so its flows pass the
// filter's rules without the queue, and without anything of the filter's own work.
class DecideEveryConnect {
public:
    static std::unique_ptr<DecideEveryConnect> attach(const UndecidedSockets& sockets) {
        auto* programs = decide_every_connect__open();
        if (!programs) return nullptr;
        std::unique_ptr<DecideEveryConnect> attached(new DecideEveryConnect(programs));
        if (bpf_map__reuse_fd(programs->maps.decided, sockets.decidedDescriptor()) != 0 ||
            decide_every_connect__load(programs) != 0) {
            return nullptr;
        }
        const int cgroup = openCgroupRoot();
        if (cgroup < 0) return nullptr;
        programs->links.connect4 = bpf_program__attach_cgroup(programs->progs.connect4, cgroup);
        programs->links.connect6 = bpf_program__attach_cgroup(programs->progs.connect6, cgroup);
        ::close(cgroup);
        if (!programs->links.connect4 || !programs->links.connect6) return nullptr;
        return attached;
    }
    ~DecideEveryConnect() { decide_every_connect__destroy(programs_); }
    DecideEveryConnect(const DecideEveryConnect&) = delete;
    DecideEveryConnect& operator=(const DecideEveryConnect&) = delete;

private:
    explicit DecideEveryConnect(decide_every_connect* programs) : programs_(programs) {}

    decide_every_connect* programs_;
};

// A namespace pair with a TCP server, and on its client side the filter as the daemon runs it:
// the kernel source naming each flow's process (BPF records when they load, else /proc), the
// identity resolver, and a provider that holds 10,000 rules, the threat names and a shield,
// with the default action deny, so that the flows measured pass by their rule alone. Given a
// `filter`, the source hands its flows to that one instead.
class Bench {
public:
    static std::unique_ptr<Bench> make(benchmark::State& state,
                                       std::shared_ptr<FlowSource::Delegate> filter = nullptr) {
        if (::geteuid() != 0) {
            state.SkipWithError("needs root for network namespaces and netfilter");
            return nullptr;
        }
        auto pair = NamespacePair::make();
        auto plain = NamespacePair::make();
        if (!pair || !plain || !(*pair)->enterClient()) {
            state.SkipWithError("cannot make network namespaces");
            return nullptr;
        }
        return std::unique_ptr<Bench>(new Bench(std::move(*pair), std::move(*plain), std::move(filter)));
    }
    ~Bench() {
        if (provider_) provider_->stopFilter(0, [] {});
        if (source_) source_->stop();
        provider_.reset();
        source_.reset();
        server_.reset();
        plainServer_.reset();
    }

    // How flows are charged to processes: BPF records (else the socket tables and /proc), the
    // socket tables and /proc alone, or not at all; or BPF records that also answer the verdicts
    // decided before at the connect or send, as the daemon runs them; or, for the floor under
    // those, the filter's rules with a connect program that decides every socket at its connect,
    // with connection tracking or with every packet of the filtered side left untracked.
    enum class Owners { records, proc, none, answering, decidedAtConnect, decidedUntracked };

    bool startFilter(Owners owners = Owners::records) {
        std::shared_ptr<UndecidedSockets> sockets;
        const bool decidingAll = owners == Owners::decidedAtConnect || owners == Owners::decidedUntracked;
        if (owners == Owners::answering || decidingAll) {
            if (auto loaded = UndecidedSockets::load()) sockets = std::move(*loaded);
        }
        if (decidingAll) {
            if (sockets) decidingAll_ = DecideEveryConnect::attach(*sockets);
            if (!decidingAll_) return false;
        }
        if (owners == Owners::decidedUntracked && !untrackEverything()) return false;
        std::shared_ptr<ConnectRecords> records;
        if (owners == Owners::records || (owners == Owners::answering && sockets)) {
            if (auto loaded = ConnectRecords::load(sockets.get())) records = std::move(*loaded);
        }
        std::shared_ptr<VerdictCache> verdicts;
        if (owners == Owners::answering) {
            if (auto made = VerdictCache::make(records, sockets)) verdicts = std::move(*made);
            if (!verdicts) return false;
        }
        recordsLoaded_ = records != nullptr;
        source_ = std::make_unique<KernelFlowSource>(KernelFlowSource::Configuration{
            .owners = owners == Owners::none ? nullptr : std::make_shared<SocketOwners>(records, "/proc", sockets),
            .undecidedSockets = sockets,
            .verdicts = verdicts});
        std::promise<bool> started;
        const auto done = [&](std::optional<FlowSourceError> error) { started.set_value(!error); };
        if (delegate_) {
            source_->setDelegate(delegate_);
            source_->applySettings(done);
            return started.get_future().get();
        }
        provider_ = FilterDataProvider::make({
            .clock = clock_,
            .work = work_,
            .listenerQueue = listener_,
            .batcherQueue = batcher_,
            .source = *source_,
            .identities = std::make_shared<IdentityResolver>(),
            .server = {.name = "bench",
                       .socketPath = folder_ / "filter.sock",
                       .applicationRequirement = platform::PeerRequirement("/nonexistent"),
                       .selfRequirement = platform::PeerRequirement(std::filesystem::read_symlink("/proc/self/exe"))},
            .databaseLocation = [this]() -> std::expected<std::filesystem::path, DatabaseError> {
                return folder_ / "tolva.sqlite";
            },
        });
        source_->setDelegate(provider_);
        provider_->startFilter(done);
        if (!started.get_future().get()) return false;

        auto rules = bench::tenThousandRules();
        std::ranges::move(serverRules(), std::back_inserter(rules));
        auto settings = bench::loadedSettings();
        settings.defaultAllow = false;
        provider_->rulesDidChange(std::move(rules));
        provider_->settingsDidChange(std::move(settings));
        provider_->shieldsDidChange(bench::loadedShields());
        work_.sync([] {});
        // The source puts the new stance into the kernel's rules from its own thread.
        std::this_thread::sleep_for(2s);
        return true;
    }
    // Every packet of the filtered side passes connection tracking by (rules of the raw table,
    // which go with the namespace).
    static bool untrackEverything() {
        for (const char* tool : {"/usr/sbin/iptables-nft", "/usr/sbin/ip6tables-nft"}) {
            for (const char* chain : {"OUTPUT", "PREROUTING"}) {
                const auto added =
                    platform::runCommand({tool, "-w", "-t", "raw", "-A", chain, "-j", "CT", "--notrack"});
                if (!added || added->status != 0) return false;
            }
        }
        return true;
    }
    bool recordsLoaded() const { return recordsLoaded_; }
    std::uint64_t answeredFlows() const { return source_ ? source_->counters().answeredFlows : 0; }
    std::uint64_t verdictMemory() const { return source_ ? source_->counters().verdictMemory : 0; }
    bool started() const { return source_ != nullptr; }
    // The pair whose client side the filter filters, and the pair without a filter.
    NamespacePair& pair() { return *pair_; }
    NamespacePair& plainPair() { return *plain_; }

private:
    Bench(std::unique_ptr<NamespacePair> pair, std::unique_ptr<NamespacePair> plain,
          std::shared_ptr<FlowSource::Delegate> filter)
        : pair_(std::move(pair)),
          plain_(std::move(plain)),
          server_(std::make_unique<testing::CountingServer>(*pair_, std::vector<std::uint16_t>{tcpPort})),
          plainServer_(std::make_unique<testing::CountingServer>(*plain_, std::vector<std::uint16_t>{tcpPort})),
          delegate_(std::move(filter)) {}

    std::unique_ptr<NamespacePair> pair_;
    std::unique_ptr<NamespacePair> plain_;
    std::unique_ptr<testing::CountingServer> server_;
    std::unique_ptr<testing::CountingServer> plainServer_;
    testing::TemporaryFolder folder_;
    SystemClock clock_;
    ThreadSerialQueue work_, listener_, batcher_;
    std::shared_ptr<FlowSource::Delegate> delegate_;
    std::unique_ptr<KernelFlowSource> source_;
    std::shared_ptr<FilterDataProvider> provider_;
    std::unique_ptr<DecideEveryConnect> decidingAll_;
    bool recordsLoaded_ = false;
};

// Both medians, and what the filter adds at the median, p90 and (given enough samples) p99.
void report(benchmark::State& state, const Bench& bench, const std::vector<double>& without,
            const std::vector<double>& with) {
    state.counters["none_p50_us"] = percentile(without, 0.5);
    state.counters["filter_p50_us"] = percentile(with, 0.5);
    state.counters["added_p50_us"] = percentile(with, 0.5) - percentile(without, 0.5);
    state.counters["added_p90_us"] = percentile(with, 0.9) - percentile(without, 0.9);
    if (with.size() >= 100) state.counters["added_p99_us"] = percentile(with, 0.99) - percentile(without, 0.99);
    state.counters["bpf"] = bench.recordsLoaded();
    state.counters["answered"] = static_cast<double>(bench.answeredFlows());
    state.counters["verdicts_kib"] = static_cast<double>(bench.verdictMemory()) / 1024;
    state.counters["failed"] = static_cast<double>(std::ranges::count(with, failedSample));
}

// Times `sample` (given the pair whose client side the calling thread is in) `count` times
// without the filter and as often through it, taking turns, and reports both medians and what
// the filter adds at the median, p90 and p99.
template <typename Sample>
void compare(benchmark::State& state, Bench& bench, int count, Sample sample,
             Bench::Owners owners = Bench::Owners::records) {
    if (!bench.startFilter(owners)) {
        state.SkipWithError("cannot start the kernel source");
        return;
    }
    std::vector<double> without, with;
    for (int i = 0; i < count; ++i) {
        for (auto* pair : {&bench.plainPair(), &bench.pair()}) {
            if (!pair->enterClient()) return state.SkipWithError("cannot enter the namespaces");
            (pair == &bench.pair() ? with : without).push_back(sample(*pair));
        }
    }
    report(state, bench, without, with);
}

// A bound server socket of each pair's server side, closed with it.
class PairSockets {
public:
    PairSockets(Bench& bench, int type, std::uint16_t port)
        : filtered_(&bench.pair()),
          sockets_{testing::boundServerSocket(bench.pair(), type, port),
                   testing::boundServerSocket(bench.plainPair(), type, port)} {}
    ~PairSockets() {
        for (const int fd : sockets_) ::close(fd);
    }
    PairSockets(const PairSockets&) = delete;
    PairSockets& operator=(const PairSockets&) = delete;

    int of(const NamespacePair& pair) const { return &pair == filtered_ ? sockets_[0] : sockets_[1]; }

private:
    const NamespacePair* filtered_;
    int sockets_[2];
};

double timedConnect(const char* server) {
    const auto begin = Clock::now();
    const int error = testing::connectWithin(server, tcpPort, 5s);
    const auto spent = microseconds(Clock::now() - begin);
    return error == 0 ? spent : failedSample;
}

void kernelConnect(benchmark::State& state) {
    const char* server = state.range(0) == 4 ? NamespacePair::serverV4 : NamespacePair::serverV6;
    for (auto _ : state) {
        auto bench = Bench::make(state);
        if (!bench) return;
        compare(state, *bench, 2000, [&](NamespacePair&) { return timedConnect(server); });
    }
}
BENCHMARK(kernelConnect)->Arg(4)->Arg(6)->Iterations(1)->Unit(benchmark::kMillisecond);

// One process that connects every 100 ms, as real programs do: between connects every thread on
// the path from packet to verdict has gone back to sleep, and each one it hands over to must be
// woken again.
void kernelSparseConnect(benchmark::State& state) {
    const char* server = state.range(0) == 4 ? NamespacePair::serverV4 : NamespacePair::serverV6;
    for (auto _ : state) {
        auto bench = Bench::make(state);
        if (!bench) return;
        compare(state, *bench, 150, [&](NamespacePair&) {
            std::this_thread::sleep_for(100ms);
            return timedConnect(server);
        });
    }
}
BENCHMARK(kernelSparseConnect)->Arg(4)->Arg(6)->Iterations(1)->Unit(benchmark::kMillisecond);

// The floor under the sparse connect that no filter on the kernel's queue goes below here: the
// same connects, each allowed the moment its packet is read, with no owner looked up and no
// decision made.
void kernelSparseConnectFloor(benchmark::State& state) {
    const char* server = state.range(0) == 4 ? NamespacePair::serverV4 : NamespacePair::serverV6;
    for (auto _ : state) {
        auto bench = Bench::make(state, std::make_shared<testing::QuietDelegate>());
        if (!bench) return;
        compare(
            state, *bench, 150,
            [&](NamespacePair&) {
                std::this_thread::sleep_for(100ms);
                return timedConnect(server);
            },
            Bench::Owners::none);
    }
}
BENCHMARK(kernelSparseConnectFloor)->Arg(4)->Arg(6)->Iterations(1)->Unit(benchmark::kMillisecond);

// Connects whose verdict was decided before, answered in the kernel at the call (the first goes
// to the queue): back to back (arg 1: IPv4 or IPv6) or 100 ms apart (arg 2: 1). Arg 3: 1 for the
// floor under them, the same connects passing the filter's rules and connection tracking, decided
// at the call by a connect program that decides every socket and does nothing else; 2 for that
// floor with connection tracking left out, which shows tracking's share of it.
void kernelAnsweredConnect(benchmark::State& state) {
    const char* server = state.range(0) == 4 ? NamespacePair::serverV4 : NamespacePair::serverV6;
    const bool sparse = state.range(1) == 1;
    const bool floor = state.range(2) != 0;
    const auto floorOwners = state.range(2) == 2 ? Bench::Owners::decidedUntracked : Bench::Owners::decidedAtConnect;
    for (auto _ : state) {
        auto bench = floor ? Bench::make(state, std::make_shared<testing::QuietDelegate>()) : Bench::make(state);
        if (!bench) return;
        compare(
            state, *bench, sparse ? 150 : 2000,
            [&](NamespacePair&) {
                if (sparse) std::this_thread::sleep_for(100ms);
                return timedConnect(server);
            },
            floor ? floorOwners : Bench::Owners::answering);
    }
}
BENCHMARK(kernelAnsweredConnect)
    ->ArgsProduct({{4, 6}, {0, 1}, {0, 1, 2}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// The CPUs this thread may run on.
std::vector<int> allowedCPUs() {
    cpu_set_t set;
    CPU_ZERO(&set);
    std::vector<int> cpus;
    if (::sched_getaffinity(0, sizeof set, &set) != 0) return cpus;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &set)) cpus.push_back(cpu);
    }
    return cpus;
}

void pinTo(int cpu) {
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    ::sched_setaffinity(0, sizeof set, &set);
}

// What the two wake-ups of a connect through the queue cost on this machine without any network:
// a thread that has slept 100 ms hands a byte over a pipe to another sleeping thread and waits
// for its answer over a second pipe (the program's SYN wakes the filter's reader, its verdict
// wakes the program). Arg 0: where the scheduler puts them; arg 1: on two different cores, so
// each wake-up crosses from one core to the other.
void sparseWakeUps(benchmark::State& state) {
    const auto cpus = allowedCPUs();
    const bool apart = state.range(0) == 1;
    if (apart && cpus.size() < 2) return state.SkipWithError("needs two cores");
    int there[2], back[2];
    if (::pipe2(there, O_CLOEXEC) != 0 || ::pipe2(back, O_CLOEXEC) != 0) return state.SkipWithError("no pipes");
    std::thread answerer([&] {
        if (apart) pinTo(cpus[1]);
        char byte = 0;
        while (::read(there[0], &byte, 1) == 1 && byte != 0) ::write(back[1], &byte, 1);
    });
    // Measured on a thread of its own, so that pinning it leaves the benchmarks after it alone.
    std::thread caller([&] {
        if (apart) pinTo(cpus[0]);
        for (auto _ : state) {
            std::vector<double> samples;
            for (int i = 0; i < 150; ++i) {
                std::this_thread::sleep_for(100ms);
                char byte = 1;
                const auto begin = Clock::now();
                ::write(there[1], &byte, 1);
                ::read(back[0], &byte, 1);
                samples.push_back(microseconds(Clock::now() - begin));
            }
            state.counters["p50_us"] = percentile(samples, 0.5);
            state.counters["p90_us"] = percentile(samples, 0.9);
        }
        const char stop = 0;
        ::write(there[1], &stop, 1);
    });
    caller.join();
    answerer.join();
    for (const int fd : {there[0], there[1], back[0], back[1]}) ::close(fd);
}
BENCHMARK(sparseWakeUps)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

// A new UDP flow: a fresh socket's first datagram, until the server has it; through the queue
// (arg 0) or answered in the kernel from the verdict decided before (arg 1), back to back or 100
// ms apart (arg 2: 1).
void kernelUdpFlow(benchmark::State& state) {
    const bool sparse = state.range(1) == 1;
    for (auto _ : state) {
        auto bench = Bench::make(state);
        if (!bench) return;
        const PairSockets servers(*bench, SOCK_DGRAM, udpPort);
        compare(
            state, *bench, sparse ? 150 : 2000,
            [&](NamespacePair& pair) {
                if (sparse) std::this_thread::sleep_for(100ms);
                const int client = testing::udpClient(NamespacePair::serverV4, udpPort);
                const auto begin = Clock::now();
                ::send(client, "q", 1, 0);
                const auto received = testing::receiveDatagrams(servers.of(pair), 1, 5s);
                const auto spent = microseconds(Clock::now() - begin);
                ::close(client);
                return received.empty() ? failedSample : spent;
            },
            state.range(0) == 1 ? Bench::Owners::answering : Bench::Owners::records);
    }
}
BENCHMARK(kernelUdpFlow)
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// A DNS look-up from a fresh socket: a captured query to port 53, until its captured answer is
// back (the answer belongs to the flow the query opened, so only the query waits for a verdict).
void kernelDnsQuery(benchmark::State& state) {
    const std::filesystem::path fixtures = std::filesystem::path(TOLVA_TEST_FIXTURES) / "dns";
    const auto query = testing::readBytes(fixtures / "a-record.query.bin");
    const auto answer = testing::readBytes(fixtures / "a-record.bin");
    for (auto _ : state) {
        auto bench = Bench::make(state);
        if (!bench) return;
        const PairSockets resolvers(*bench, SOCK_DGRAM, dnsPort);
        compare(state, *bench, 2000, [&](NamespacePair& pair) {
            const int resolver = resolvers.of(pair);
            const int client = testing::udpClient(NamespacePair::serverV4, dnsPort);
            const auto begin = Clock::now();
            ::send(client, query.data(), query.size(), 0);
            pollfd asked{resolver, POLLIN, 0};
            sockaddr_storage from{};
            socklen_t length = sizeof from;
            char buffer[512];
            if (::poll(&asked, 1, 5000) == 1 &&
                ::recvfrom(resolver, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &length) > 0) {
                ::sendto(resolver, answer.data(), answer.size(), 0, reinterpret_cast<sockaddr*>(&from), length);
            }
            const auto answered = testing::receiveDatagrams(client, 1, 5s);
            const auto spent = microseconds(Clock::now() - begin);
            ::close(client);
            return answered.empty() ? failedSample : spent;
        });
    }
}
BENCHMARK(kernelDnsQuery)->Iterations(1)->Unit(benchmark::kMillisecond);

// 200 connects started at once, until the last is established.
double burst(int connects) {
    std::vector<int> sockets(connects, -1);
    const auto begin = Clock::now();
    for (auto& fd : sockets) testing::connectWithin(NamespacePair::serverV4, tcpPort, 0ms, &fd);
    for (auto fd : sockets) {
        pollfd ready{fd, POLLOUT, 0};
        ::poll(&ready, 1, 5000);
    }
    const auto spent = microseconds(Clock::now() - begin);
    for (auto fd : sockets) ::close(fd);
    return spent;
}

// Threads that keep half of the machine's cores busy while they live, the way a moderately loaded
// desktop does (a build, a browser): the filter's threads then compete for a core to wake on.
class BackgroundLoad {
public:
    BackgroundLoad() {
        const auto threads = std::max(1u, std::thread::hardware_concurrency() / 2);
        for (unsigned i = 0; i < threads; ++i) {
            threads_.emplace_back([this] {
                std::uint64_t spins = 0;
                while (!stop_.load(std::memory_order_relaxed)) benchmark::DoNotOptimize(++spins);
            });
        }
    }
    ~BackgroundLoad() {
        stop_ = true;
        for (auto& thread : threads_) thread.join();
    }

private:
    std::atomic<bool> stop_ = false;
    std::vector<std::thread> threads_;
};

// Arg 0: the filter (its allow asks for reports: connection tracking events, table reads); arg 1:
// a stand-in that allows every flow and asks for the same reports and the DNS copies; arg 2: the
// filter on a moderately loaded machine, both sides measured under the same load; arg 3: the
// filter answering the verdicts decided before in the kernel (each burst's connects but the
// first round's).
void kernelConnectBurst(benchmark::State& state) {
    for (auto _ : state) {
        auto bench = state.range(0) == 1 ? Bench::make(state, std::make_shared<ReadingFilter>()) : Bench::make(state);
        if (!bench) return;
        const auto load = state.range(0) == 2 ? std::make_unique<BackgroundLoad>() : nullptr;
        std::vector<double> without, with;
        for (int round = 0; round < 10; ++round) without.push_back(burst(200));
        const auto owners = state.range(0) == 3 ? Bench::Owners::answering : Bench::Owners::records;
        if (!bench->startFilter(owners)) return state.SkipWithError("cannot start the kernel source");
        if (owners == Bench::Owners::answering) burst(1);
        for (int round = 0; round < 10; ++round) with.push_back(burst(200));
        state.counters["none_ms"] = percentile(without, 0.5) / 1000;
        state.counters["filter_ms"] = percentile(with, 0.5) / 1000;
        state.counters["ratio"] = percentile(with, 0.5) / percentile(without, 0.5);
    }
}
BENCHMARK(kernelConnectBurst)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Iterations(1)->Unit(benchmark::kMillisecond);

// Wake-ups (context switches) of all of this process's threads so far, and their CPU time in
// milliseconds.
std::pair<std::uint64_t, double> processWakeUps() {
    std::uint64_t switches = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream status(task.path() / "status");
        for (std::string line; std::getline(status, line);) {
            if (line.starts_with("voluntary_ctxt_switches:") || line.starts_with("nonvoluntary_ctxt_switches:")) {
                switches += std::stoull(line.substr(line.find(':') + 1));
            }
        }
    }
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto milliseconds = [](const timeval& time) { return time.tv_sec * 1e3 + time.tv_usec / 1e3; };
    return {switches, milliseconds(usage.ru_utime) + milliseconds(usage.ru_stime)};
}

// What the running filter costs a machine where nothing connects: the wake-ups per second and
// the CPU time of all its threads (and the benchmark's, which sleeps) over 5 s, once a few
// connects are some seconds past; the queue alone (arg 0) or answering the verdicts decided before in the kernel (arg
// 1).
void kernelIdle(benchmark::State& state) {
    const auto owners = state.range(0) == 1 ? Bench::Owners::answering : Bench::Owners::records;
    for (auto _ : state) {
        auto bench = Bench::make(state);
        if (!bench) return;
        if (!bench->startFilter(owners)) return state.SkipWithError("cannot start the kernel source");
        for (int i = 0; i < 3; ++i) timedConnect(NamespacePair::serverV4);
        // Past the quiet spell after which the answers' reader stops reading on its timer.
        std::this_thread::sleep_for(
            std::chrono::milliseconds(VerdictCache::defaultQuietReads * VerdictCache::batchInterval) + 1s);
        constexpr double seconds = 5;
        const auto [switches, cpu] = processWakeUps();
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        const auto [switchesAfter, cpuAfter] = processWakeUps();
        state.counters["wakeups_per_s"] = static_cast<double>(switchesAfter - switches) / seconds;
        state.counters["cpu_ms_per_s"] = (cpuAfter - cpu) / seconds;
        state.counters["answered"] = static_cast<double>(bench->answeredFlows());
    }
}
BENCHMARK(kernelIdle)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

// A DNS exchange on one socket after its first: the answer crosses the copy rule and its copy is
// read for names, while the program waits for the answer itself.
void kernelDNSAnswerCopy(benchmark::State& state) {
    for (auto _ : state) {
        auto filter = std::make_shared<ReadingFilter>();
        auto bench = Bench::make(state, filter);
        if (!bench) return;
        const auto answer = testing::readBytes(std::filesystem::path(TOLVA_TEST_FIXTURES) / "dns/a-record.bin");
        const PairSockets servers(*bench, SOCK_DGRAM, dnsPort);
        std::atomic<bool> serving = true;
        std::thread answering([&] {
            std::vector<std::uint8_t> query(512);
            std::array<pollfd, 2> ready{
                {{servers.of(bench->pair()), POLLIN, 0}, {servers.of(bench->plainPair()), POLLIN, 0}}};
            while (serving) {
                if (::poll(ready.data(), ready.size(), 100) < 1) continue;
                for (const auto& server : ready) {
                    if (!(server.revents & POLLIN)) continue;
                    sockaddr_storage from{};
                    socklen_t length = sizeof from;
                    const auto got = ::recvfrom(server.fd, query.data(), query.size(), 0,
                                                reinterpret_cast<sockaddr*>(&from), &length);
                    if (got < 2) continue;
                    auto reply = answer;
                    reply[0] = query[0];
                    reply[1] = query[1];
                    ::sendto(server.fd, reply.data(), reply.size(), 0, reinterpret_cast<sockaddr*>(&from), length);
                }
            }
        });
        const auto query = testing::readBytes(std::filesystem::path(TOLVA_TEST_FIXTURES) / "dns/a-record.query.bin");
        const auto exchange = [&](int client) {
            const auto begin = Clock::now();
            ::send(client, query.data(), query.size(), 0);
            const auto received = testing::receiveDatagrams(client, 1, 5s);
            return received.empty() ? 1e6 : microseconds(Clock::now() - begin);
        };
        // Each side opens its socket with its first exchange, which the filter decides and whose
        // answers it reads from then on.
        std::map<const NamespacePair*, int> clients;
        compare(state, *bench, 2000, [&](NamespacePair& pair) {
            auto& client = clients[&pair];
            if (client <= 0) {
                client = testing::udpClient(NamespacePair::serverV4, dnsPort);
                exchange(client);
            }
            return exchange(client);
        });
        state.counters["answers_read"] = filter->answers.load();
        serving = false;
        answering.join();
        for (const auto& [pair, client] : clients) ::close(client);
    }
}
BENCHMARK(kernelDNSAnswerCopy)->Iterations(1)->Unit(benchmark::kMillisecond);

// The filter's share of an answer: its copy taken apart, rebuilt into the flow's inbound bytes,
// parsed, and its names stored.
void dnsAnswerCopyRead(benchmark::State& state) {
    const auto answer = testing::readBytes(std::filesystem::path(TOLVA_TEST_FIXTURES) / "dns/a-record.bin");
    std::vector<std::uint8_t> packet = {0x45, 0, 0,  0,  0, 0, 0x40, 0,  64,   17,   0, 0, 10, 77,
                                        0,    2, 10, 77, 0, 1, 0,    53, 0x9c, 0x40, 0, 0, 0,  0};
    const auto length = packet.size() + answer.size();
    packet[2] = static_cast<std::uint8_t>(length >> 8);
    packet[3] = static_cast<std::uint8_t>(length);
    packet[25] = static_cast<std::uint8_t>(8 + answer.size());
    packet.insert(packet.end(), answer.begin(), answer.end());
    InboundStreams streams;
    ReadingFilter filter;
    struct Flow final : SourceFlow {
        Flow() : SourceFlow(FlowDescription{.identifier = UUID::random()}) {}
        void applyResume(const NewFlowVerdict&) override {}
        void resumedAgain(const NewFlowVerdict&) override {}
    };
    streams.watch(*PacketTuple::parse(packet), std::make_shared<Flow>(), 0);
    for (auto _ : state) benchmark::DoNotOptimize(streams.copied(packet, 1, filter));
    if (filter.answers.load() == 0) state.SkipWithError("the answer was not read");
}
BENCHMARK(dnsAnswerCopyRead);

// A program that started before the crowd: it connects to the test server once per line on its
// input and answers with how long the connect took, in microseconds.
class OldClient {
public:
    OldClient() {
        int input[2], output[2];
        ::pipe2(input, O_CLOEXEC);
        ::pipe2(output, O_CLOEXEC);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
        const std::string script = std::string(R"(
import socket, sys, time
for line in sys.stdin:
    s = socket.socket()
    begun = time.perf_counter()
    try:
        s.connect((")") + NamespacePair::serverV4 +
                                   R"(", )" + std::to_string(tcpPort) + R"())
        print((time.perf_counter() - begun) * 1e6, flush=True)
    except OSError:
        print(1e6, flush=True)
    s.close()
)";
        std::vector<std::string> arguments{"/usr/bin/python3", "-c", script};
        std::vector<char*> argv;
        for (auto& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);
        ::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(input[0]);
        ::close(output[1]);
        toClient_ = input[1];
        fromClient_ = output[0];
    }
    ~OldClient() {
        ::close(toClient_);
        ::close(fromClient_);
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }

    // One connect; `failedSample` when it failed or no answer came.
    double connect() {
        if (::write(toClient_, "\n", 1) != 1) return failedSample;
        std::string line;
        char c = 0;
        pollfd ready{fromClient_, POLLIN, 0};
        while (::poll(&ready, 1, 10'000) == 1 && ::read(fromClient_, &c, 1) == 1 && c != '\n') line += c;
        return line.empty() ? failedSample : std::stod(line);
    }

private:
    pid_t pid_ = -1;
    int toClient_ = -1;
    int fromClient_ = -1;
};

// The first connect (through the filter) of a process that started before 300 others, each
// holding 50 descriptors: with BPF records (1) and with the /proc search alone (0), which looks
// through the newer processes of the same user first. Each old client connects once without the
// filter and once through it; the filter had seen none of them before, but had seen their program.
void kernelOldProcessConnect(benchmark::State& state) {
    constexpr int oldClients = 30, crowd = 300, descriptors = 50;
    for (auto _ : state) {
        auto bench = Bench::make(state);
        if (!bench) return;
        std::vector<std::unique_ptr<OldClient>> clients;
        for (int i = 0; i < oldClients; ++i) clients.push_back(std::make_unique<OldClient>());
        OldClient warmUp;
        std::vector<double> without, with;
        for (auto& client : clients) without.push_back(client->connect());

        const auto holder =
            fmt::format("for i in $(seq {}); do exec {{fd}}</dev/null; done; exec sleep 600", descriptors);
        std::vector<std::unique_ptr<testing::SpawnedProcess>> others;
        for (int i = 0; i < crowd; ++i) {
            others.push_back(std::make_unique<testing::SpawnedProcess>(
                std::vector<std::string>{"/usr/bin/bash", "-c", holder}, testing::SpawnedProcess::Group::own));
        }
        if (!bench->startFilter(state.range(0) == 1 ? Bench::Owners::records : Bench::Owners::proc)) {
            return state.SkipWithError("cannot start the filter");
        }
        // The program's first flow after the start reads the package index and hashes the
        // interpreter: a cost of the program, paid once, not of the process's age.
        warmUp.connect();
        for (auto& client : clients) with.push_back(client->connect());
        report(state, *bench, without, with);
    }
}
BENCHMARK(kernelOldProcessConnect)->Arg(1)->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tolva
