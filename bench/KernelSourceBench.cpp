// The kernel flow source against no filter, in the same run: connect latency (IPv4 and IPv6),
// a new UDP flow, a burst of parallel connects (with and without the reports and DNS copies a
// filter's allow asks for) and a DNS answer read from its copy. Each runs in namespaces of its own
// (root only; skipped otherwise) and reports the added median, p90 and p99 in microseconds as counters.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <future>

#include "inspection/DNSParser.h"
#include "kernel/ConnectRecords.h"
#include "kernel/InboundStreams.h"
#include "kernel/KernelFlowSource.h"
#include "kernel/KernelTestSupport.h"
#include "kernel/SocketOwners.h"
#include "names/ScopedDNSCache.h"
#include "support/FilterTestSupport.h"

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
class ReadingFilter final : public FlowSource::Delegate {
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
        names_.insert(AppIdentity::unknown, DNSParser::parse(bytes), Date::now());
        ++answers;
        return DataVerdict::passAndPeek(bytes.size(), 4096);
    }
    DataVerdict handleOutboundData(const SourceFlow&, std::uint64_t, std::span<const std::uint8_t>) override {
        return {};
    }
    DataVerdict handleInboundDataComplete(const SourceFlow&) override { return {}; }
    DataVerdict handleOutboundDataComplete(const SourceFlow&) override { return {}; }
    void handleReport(const FlowReport&) override {}

    std::atomic<int> answers = 0;

private:
    ScopedDNSCache names_{20'000, 600, {}};
};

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
    static std::unique_ptr<Bench> make(
        benchmark::State& state, std::shared_ptr<FlowSource::Delegate> filter = std::make_shared<testing::PortDelegate>(
                                     std::map<std::uint16_t, NewFlowVerdict>{})) {
        if (::geteuid() != 0) {
            state.SkipWithError("needs root for network namespaces and netfilter");
            return nullptr;
        }
        auto pair = NamespacePair::make();
        if (!pair || !(*pair)->enterClient()) {
            state.SkipWithError("cannot make network namespaces");
            return nullptr;
        }
        return std::unique_ptr<Bench>(new Bench(std::move(*pair), std::move(filter)));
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
    bool started() const { return source_ != nullptr; }
    NamespacePair& pair() { return *pair_; }

private:
    Bench(std::unique_ptr<NamespacePair> pair, std::shared_ptr<FlowSource::Delegate> filter)
        : pair_(std::move(pair)),
          server_(std::make_unique<testing::CountingServer>(*pair_, std::vector<std::uint16_t>{tcpPort})),
          delegate_(std::move(filter)) {}

    std::unique_ptr<NamespacePair> pair_;
    std::unique_ptr<testing::CountingServer> server_;
    std::shared_ptr<FlowSource::Delegate> delegate_;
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

// Arg 1: every flow asks for reports (connection tracking events, table reads) as the filter's
// allow does.
void kernelConnectBurst(benchmark::State& state) {
    for (auto _ : state) {
        auto bench = state.range(0) ? Bench::make(state, std::make_shared<ReadingFilter>()) : Bench::make(state);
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
BENCHMARK(kernelConnectBurst)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

// A DNS exchange on one socket after its first: the answer crosses the copy rule and its copy is
// read for names, while the program waits for the answer itself.
void kernelDNSAnswerCopy(benchmark::State& state) {
    for (auto _ : state) {
        auto filter = std::make_shared<ReadingFilter>();
        auto bench = Bench::make(state, filter);
        if (!bench) return;
        const auto answer = testing::readBytes(std::filesystem::path(TOLVA_TEST_FIXTURES) / "dns/a-record.bin");
        const int server = testing::boundServerSocket(bench->pair(), SOCK_DGRAM, dnsPort);
        std::atomic<bool> serving = true;
        std::thread answering([&] {
            std::vector<std::uint8_t> query(512);
            while (serving) {
                sockaddr_storage from{};
                socklen_t length = sizeof from;
                pollfd ready{server, POLLIN, 0};
                if (::poll(&ready, 1, 100) != 1) continue;
                const auto got =
                    ::recvfrom(server, query.data(), query.size(), 0, reinterpret_cast<sockaddr*>(&from), &length);
                if (got < 2) continue;
                auto reply = answer;
                reply[0] = query[0];
                reply[1] = query[1];
                ::sendto(server, reply.data(), reply.size(), 0, reinterpret_cast<sockaddr*>(&from), length);
            }
        });
        const auto query = testing::readBytes(std::filesystem::path(TOLVA_TEST_FIXTURES) / "dns/a-record.query.bin");
        int client = -1;
        const auto exchange = [&] {
            const auto begin = Clock::now();
            ::send(client, query.data(), query.size(), 0);
            const auto received = testing::receiveDatagrams(client, 1, 5s);
            return received.empty() ? 1e6 : microseconds(Clock::now() - begin);
        };
        // Each side opens its socket with its first exchange; the filter reads the answers of the one
        // it was shown.
        client = testing::udpClient(NamespacePair::serverV4, dnsPort);
        compare(state, *bench, 2000, [&, first = true]() mutable {
            if (first && bench->started()) {
                ::close(client);
                client = testing::udpClient(NamespacePair::serverV4, dnsPort);
                exchange();
                first = false;
            }
            return exchange();
        });
        state.counters["answers_read"] = filter->answers.load();
        serving = false;
        answering.join();
        ::close(client);
        ::close(server);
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

}  // namespace
}  // namespace tolva
