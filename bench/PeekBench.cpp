// What reading a TLS connection's first bytes adds: a connection that sends a real ClientHello
// and waits for the server's first byte, through the kernel source, once allowed plainly and
// once allowed with its outbound bytes read (the hello parsed before it may leave). Both in the
// same namespaces and run (root only; skipped otherwise); counters in microseconds.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <netinet/tcp.h>
#include <poll.h>

#include <algorithm>
#include <array>
#include <future>

#include "inspection/TLSClientHello.h"
#include "kernel/KernelFlowSource.h"
#include "kernel/KernelTestSupport.h"
#include "support/Fixtures.h"
#include "support/QuietDelegate.h"

namespace tolva {
namespace {

using namespace std::chrono_literals;
using testing::NamespacePair;
using Clock = std::chrono::steady_clock;

constexpr std::uint16_t plainPort = 9443;
constexpr std::uint16_t readPort = 443;

// Reads the outbound bytes of flows to port 443 until they hold a whole hello, then lets the
// rest pass; every other flow is allowed plainly.
class HelloReader final : public testing::QuietDelegate {
public:
    NewFlowVerdict handleNewFlow(const std::shared_ptr<SourceFlow>& flow) override {
        if (flow->description().remoteEndpoint->port != readPort) return NewFlowVerdict::allow();
        return NewFlowVerdict::filterData(false, 0, true, 8192);
    }
    DataVerdict handleOutboundData(const SourceFlow&, std::uint64_t, std::span<const std::uint8_t> bytes) override {
        if (TLSClientHello::isIncompleteStart(bytes)) return DataVerdict::passAndPeek(0, bytes.size() + 8192);
        benchmark::DoNotOptimize(TLSClientHello::parse(bytes));
        return DataVerdict::allow();
    }
};

// A server in the server namespace that reads `helloSize` bytes and answers with one byte, on
// both ports: one thread serves both, so neither kind of connection gets a server thread that
// the scheduler happens to place better.
class HelloServer {
public:
    HelloServer(NamespacePair& pair, std::size_t helloSize) : helloSize_(helloSize) {
        for (const auto port : {plainPort, readPort}) {
            const int fd = testing::boundServerSocket(pair, SOCK_STREAM, port);
            ::listen(fd, 64);
            listeners_.push_back(fd);
        }
        thread_ = std::thread([this] { serve(); });
    }
    ~HelloServer() {
        for (const int fd : listeners_) ::shutdown(fd, SHUT_RDWR);
        thread_.join();
        for (const int fd : listeners_) ::close(fd);
    }

private:
    void serve() {
        std::vector<char> buffer(helloSize_);
        std::array<pollfd, 2> ready{{{listeners_[0], POLLIN, 0}, {listeners_[1], POLLIN, 0}}};
        while (::poll(ready.data(), ready.size(), -1) > 0) {
            for (const auto& listener : ready) {
                if (listener.revents & (POLLERR | POLLHUP)) return;
                if (!(listener.revents & POLLIN)) continue;
                const int client = ::accept4(listener.fd, nullptr, nullptr, SOCK_CLOEXEC);
                if (client < 0) return;
                std::size_t got = 0;
                while (got < helloSize_) {
                    const ssize_t read = ::recv(client, buffer.data() + got, helloSize_ - got, 0);
                    if (read <= 0) break;
                    got += static_cast<std::size_t>(read);
                }
                ::send(client, "s", 1, MSG_NOSIGNAL);
                ::close(client);
            }
        }
    }

    std::size_t helloSize_;
    std::vector<int> listeners_;
    std::thread thread_;
};

double percentile(std::vector<double> samples, double fraction) {
    std::sort(samples.begin(), samples.end());
    return samples[std::min(samples.size() - 1, static_cast<std::size_t>(fraction * samples.size()))];
}

// Connect, send the hello, wait for the server's byte: microseconds, or a million on failure.
double helloExchange(std::uint16_t port, const std::vector<std::uint8_t>& hello) {
    const auto begin = Clock::now();
    int fd = -1;
    if (testing::connectWithin(NamespacePair::serverV4, port, 5s, &fd) != 0) {
        ::close(fd);
        return 1e6;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    char answer = 0;
    const bool exchanged = ::send(fd, hello.data(), hello.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(hello.size()) &&
                           ::recv(fd, &answer, 1, 0) == 1;
    ::close(fd);
    return exchanged ? std::chrono::duration<double, std::micro>(Clock::now() - begin).count() : 1e6;
}

void kernelPeekedTLSConnect(benchmark::State& state) {
    for (auto _ : state) {
        if (::geteuid() != 0) return state.SkipWithError("needs root for network namespaces and netfilter");
        auto pair = NamespacePair::make();
        if (!pair || !(*pair)->enterClient()) return state.SkipWithError("cannot make network namespaces");
        const auto hello = testing::fixtureBytes("tls/curl-https.bin");
        HelloServer server(**pair, hello.size());
        auto delegate = std::make_shared<HelloReader>();
        KernelFlowSource source({});
        source.setDelegate(delegate);
        std::promise<bool> started;
        source.applySettings([&](std::optional<FlowSourceError> error) { started.set_value(!error); });
        if (!started.get_future().get()) return state.SkipWithError("cannot start the kernel source");

        std::vector<double> plain, read;
        for (int i = 0; i < 2000; ++i) {
            plain.push_back(helloExchange(plainPort, hello));
            read.push_back(helloExchange(readPort, hello));
        }
        state.counters["plain_p50_us"] = percentile(plain, 0.5);
        state.counters["read_p50_us"] = percentile(read, 0.5);
        state.counters["added_p50_us"] = percentile(read, 0.5) - percentile(plain, 0.5);
        state.counters["added_p90_us"] = percentile(read, 0.9) - percentile(plain, 0.9);
        state.counters["peeked"] = static_cast<double>(source.counters().peekedFlows);
        source.stop();
    }
}
BENCHMARK(kernelPeekedTLSConnect)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tolva
