// The kernel flow source against no filter, in the same run: connect latency (IPv4 and IPv6),
// a new UDP flow and a burst of parallel connects. Each runs in namespaces of its own (root only; skipped otherwise)
// and reports the added median, p90 and p99 in microseconds as counters.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <future>

#include "kernel/ConnectRecords.h"
#include "kernel/KernelFlowSource.h"
#include "kernel/KernelTestSupport.h"
#include "kernel/SocketOwners.h"

namespace tolva {
namespace {

using namespace std::chrono_literals;
using testing::NamespacePair;
using Clock = std::chrono::steady_clock;

constexpr std::uint16_t tcpPort = 8080;
constexpr std::uint16_t udpPort = 5300;

double microseconds(Clock::duration duration) { return std::chrono::duration<double, std::micro>(duration).count(); }

double percentile(std::vector<double> samples, double fraction) {
    if (samples.empty()) return 0;
    std::sort(samples.begin(), samples.end());
    return samples[std::min(samples.size() - 1, static_cast<std::size_t>(fraction * samples.size()))];
}

// A namespace pair with a TCP server, and a kernel source on its client side that allows every
// flow and names each flow's process (BPF records when they load, else /proc).
class Bench {
public:
    static std::unique_ptr<Bench> make(benchmark::State& state) {
        if (::geteuid() != 0) {
            state.SkipWithError("needs root for network namespaces and netfilter");
            return nullptr;
        }
        auto pair = NamespacePair::make();
        if (!pair || !(*pair)->enterClient()) {
            state.SkipWithError("cannot make network namespaces");
            return nullptr;
        }
        return std::unique_ptr<Bench>(new Bench(std::move(*pair)));
    }
    ~Bench() {
        source_.reset();
        server_.reset();
    }

    bool startFilter() {
        std::unique_ptr<ConnectRecords> records;
        if (auto loaded = ConnectRecords::load()) records = std::move(*loaded);
        recordsLoaded_ = records != nullptr;
        owners_ = std::make_shared<SocketOwners>(std::move(records));
        source_ = std::make_unique<KernelFlowSource>(KernelFlowSource::Configuration{.owners = owners_});
        source_->setDelegate(delegate_);
        std::promise<bool> started;
        source_->applySettings([&](std::optional<FlowSourceError> error) { started.set_value(!error); });
        return started.get_future().get();
    }
    bool recordsLoaded() const { return recordsLoaded_; }
    NamespacePair& pair() { return *pair_; }

private:
    explicit Bench(std::unique_ptr<NamespacePair> pair)
        : pair_(std::move(pair)),
          server_(std::make_unique<testing::CountingServer>(*pair_, std::vector<std::uint16_t>{tcpPort})),
          delegate_(std::make_shared<testing::PortDelegate>(std::map<std::uint16_t, NewFlowVerdict>{})) {}

    std::unique_ptr<NamespacePair> pair_;
    std::unique_ptr<testing::CountingServer> server_;
    std::shared_ptr<testing::PortDelegate> delegate_;
    std::shared_ptr<SocketOwners> owners_;
    std::unique_ptr<KernelFlowSource> source_;
    bool recordsLoaded_ = false;
};

// Times `sample` `count` times without the filter and then through it, and reports both medians
// and what the filter adds at the median, p90 and p99.
template <typename Sample>
void compare(benchmark::State& state, Bench& bench, int count, Sample sample) {
    std::vector<double> without, with;
    for (int i = 0; i < count; ++i) without.push_back(sample());
    if (!bench.startFilter()) {
        state.SkipWithError("cannot start the kernel source");
        return;
    }
    for (int i = 0; i < count; ++i) with.push_back(sample());
    state.counters["none_p50_us"] = percentile(without, 0.5);
    state.counters["filter_p50_us"] = percentile(with, 0.5);
    state.counters["added_p50_us"] = percentile(with, 0.5) - percentile(without, 0.5);
    state.counters["added_p90_us"] = percentile(with, 0.9) - percentile(without, 0.9);
    state.counters["added_p99_us"] = percentile(with, 0.99) - percentile(without, 0.99);
    state.counters["bpf"] = bench.recordsLoaded();
}

double timedConnect(const char* server) {
    const auto begin = Clock::now();
    const int error = testing::connectWithin(server, tcpPort, 5s);
    const auto spent = microseconds(Clock::now() - begin);
    return error == 0 ? spent : 1e6;
}

void kernelConnect(benchmark::State& state) {
    const char* server = state.range(0) == 4 ? NamespacePair::serverV4 : NamespacePair::serverV6;
    for (auto _ : state) {
        auto bench = Bench::make(state);
        if (!bench) return;
        compare(state, *bench, 2000, [&] { return timedConnect(server); });
    }
}
BENCHMARK(kernelConnect)->Arg(4)->Arg(6)->Iterations(1)->Unit(benchmark::kMillisecond);

// A new UDP flow: a fresh socket's first datagram, until the server has it.
void kernelUdpFlow(benchmark::State& state) {
    for (auto _ : state) {
        auto bench = Bench::make(state);
        if (!bench) return;
        const int serverSocket = testing::boundServerSocket(bench->pair(), SOCK_DGRAM, udpPort);
        compare(state, *bench, 2000, [&] {
            const int client = testing::udpClient(NamespacePair::serverV4, udpPort);
            const auto begin = Clock::now();
            ::send(client, "q", 1, 0);
            const auto received = testing::receiveDatagrams(serverSocket, 1, 5s);
            const auto spent = microseconds(Clock::now() - begin);
            ::close(client);
            return received.empty() ? 1e6 : spent;
        });
        ::close(serverSocket);
    }
}
BENCHMARK(kernelUdpFlow)->Iterations(1)->Unit(benchmark::kMillisecond);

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

void kernelConnectBurst(benchmark::State& state) {
    for (auto _ : state) {
        auto bench = Bench::make(state);
        if (!bench) return;
        std::vector<double> without, with;
        for (int round = 0; round < 10; ++round) without.push_back(burst(200));
        if (!bench->startFilter()) return state.SkipWithError("cannot start the kernel source");
        for (int round = 0; round < 10; ++round) with.push_back(burst(200));
        state.counters["none_ms"] = percentile(without, 0.5) / 1000;
        state.counters["filter_ms"] = percentile(with, 0.5) / 1000;
        state.counters["ratio"] = percentile(with, 0.5) / percentile(without, 0.5);
    }
}
BENCHMARK(kernelConnectBurst)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tolva
