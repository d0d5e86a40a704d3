// Every connection counted: 100,000 connects from a namespace of the benchmark's own through the
// real filter daemon (the kernel's packet queue, as installed machines run it) to a server in
// its twin, with the application linked as its program runs it. Reports how many the
// application counted and how many flow events it was told were lost on the way (goal: 100,000
// counted, none lost). A busy program's connects reuse their local ports within seconds: each
// is a connection of its own. Needs root: build/bin/sentora-bench --benchmark_filter=EveryConnection.

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QEventLoop>
#include <QProcess>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "BenchShell.h"
#include "Command.h"
#include "LinkAddress.h"
#include "TolvaFilter/support/NamespacePair.h"
#include "TrafficServices.h"
#include "connections/ConnectionStore.h"
#include "database/TolvaDatabase.h"
#include "firewall/Firewall.h"
#include "link/TolvaIDs.h"
#include "menubar/MenuTracking.h"
#include "scheduling/BootClockScheduler.h"
#include "shell/AppModel.h"
#include "shell/FixedAppActivity.h"
#include "support/TemporaryFolder.h"

namespace sentora {
namespace {

using tolva::testing::NamespacePair;

constexpr int connections = 100'000;
constexpr int connectingThreads = 2;
constexpr std::uint16_t serverPort = 8080;

// Accepts and closes on the server side until the listener is shut.
class ClosingServer {
public:
    explicit ClosingServer(int listener) : listener_(listener), thread_([this] { serve(); }) {}
    ~ClosingServer() {
        ::shutdown(listener_, SHUT_RDWR);
        thread_.join();
        ::close(listener_);
    }

private:
    void serve() const {
        for (;;) {
            const int client = ::accept(listener_, nullptr, nullptr);
            if (client < 0) return;
            ::close(client);
        }
    }
    int listener_;
    std::thread thread_;
};

// Connects `count` times from the client side, letting the kernel choose each local port, and
// resets each connection once made. Gives how many connected.
int connectFromClient(NamespacePair& pair, int count) {
    if (!pair.enterClient()) return 0;
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_port = htons(serverPort);
    ::inet_pton(AF_INET, NamespacePair::serverV4, &server.sin_addr);
    int connected = 0;
    for (int attempt = 0; attempt < count; ++attempt) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&server), sizeof server) == 0) ++connected;
        const linger reset{1, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        ::close(fd);
    }
    return connected;
}

// The first packets of new flows that the kernel put in the filter's queue, as the kernel counts
// them (the queue's last packet number): a connect the filter never saw shows as a shortfall here.
std::uint64_t packetsQueued(const NamespacePair& pair) {
    const auto queues = tolva::platform::runCommand(
        {"/usr/bin/ip", "netns", "exec", pair.clientName(), "cat", "/proc/net/netfilter/nfnetlink_queue"});
    std::uint64_t most = 0;
    if (!queues) return most;
    std::istringstream lines(queues->output);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string field;
        // queue, peer, waiting, copy mode, copy range, dropped, dropped by the reader, last id
        for (int index = 0; index < 8 && fields >> field; ++index) {
            if (index == 7) most = std::max<std::uint64_t>(most, std::stoull(field));
        }
    }
    return most;
}

void BM_EveryConnectionCounted(benchmark::State& state) {
    if (::geteuid() != 0) {
        state.SkipWithError("needs root for network namespaces and the packet queue");
        return;
    }
    for (auto _ : state) {
        auto made = NamespacePair::make();
        if (!made) {
            state.SkipWithError(("cannot make network namespaces: " + made.error()).c_str());
            return;
        }
        auto& pair = **made;
        const int listener = pair.serverSocket(AF_INET, SOCK_STREAM);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(serverPort);
        if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listener, 4096) != 0) {
            state.SkipWithError("cannot listen in the server namespace");
            return;
        }
        ClosingServer server(listener);

        tolva::testing::TemporaryFolder shared;
        tolva::testing::TemporaryFolder own;
        if (auto silent = allowUndecidedSilently(own / "tolva.sqlite"); !silent) {
            state.SkipWithError(("the settings could not be stored: " + silent.error().message).c_str());
            return;
        }
        QProcess filter;
        startWithFolder(
            filter, shared.path(), "/usr/bin/ip",
            {"netns", "exec", QString::fromStdString(pair.clientName()), TOLVA_FILTER_PROGRAM, "--application",
             QString::fromStdString(std::filesystem::read_symlink("/proc/self/exe").string())});

        BootClockScheduler scheduler;
        FixedAppActivity activity(true);
        MenuTracking menuTracking;
        TrafficServices services(
            *tolva::platform::LinkAddress::forService(tolva::TolvaIDs::filterMachService(), shared.path()),
            own / "tolva.sqlite", scheduler);
        AppModel model(services, {scheduler, activity, menuTracking});
        model.start();
        QEventLoop linked;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (model.firewall().linkConnected() && model.firewall().linkHealthy()) linked.quit();
        });
        poll.start(100);
        QTimer::singleShot(30'000, &linked, &QEventLoop::quit);
        linked.exec();
        if (!model.firewall().linkConnected()) {
            state.SkipWithError("the filter daemon did not link");
            return;
        }
        runFor(2000);  // the rules and settings pushed

        const auto& store = model.connections();
        const auto before = store.totalConnections();
        const auto started = std::chrono::steady_clock::now();
        std::vector<std::future<int>> connecting;
        for (int thread = 0; thread < connectingThreads; ++thread) {
            connecting.push_back(std::async(
                std::launch::async, [&pair] { return connectFromClient(pair, connections / connectingThreads); }));
        }
        // The application runs meanwhile, as it would: its loop takes the events as they come.
        while (std::ranges::any_of(connecting, [](auto& future) {
            return future.wait_for(std::chrono::seconds(0)) != std::future_status::ready;
        })) {
            runFor(100);
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        int connected = 0;
        for (auto& future : connecting) connected += future.get();
        // Until the counts stand still for five seconds (the last batches on their way).
        for (auto last = store.totalConnections() + store.lostEvents() - 1;
             last != store.totalConnections() + store.lostEvents();) {
            last = store.totalConnections() + store.lostEvents();
            runFor(5000);
        }
        state.SetIterationTime(seconds);
        const auto queued = packetsQueued(pair);
        state.counters["connected"] = connected;
        state.counters["counted"] = static_cast<double>(store.totalConnections() - before);
        state.counters["eventsLost"] = static_cast<double>(store.lostEvents());
        state.counters["blocked"] = static_cast<double>(store.totalBlocked());
        state.counters["eventsCounted"] = static_cast<double>(store.totalEvents());
        state.counters["eventsReceived"] = static_cast<double>(model.eventsReceived());
        state.counters["packetsQueued"] = static_cast<double>(queued);
        std::fprintf(stderr,
                     "%d connected, %lld counted; the kernel queued %llu first packets; %llu events received, %lld "
                     "counted, %lld lost\n",
                     connected, static_cast<long long>(store.totalConnections() - before),
                     static_cast<unsigned long long>(queued), static_cast<unsigned long long>(model.eventsReceived()),
                     static_cast<long long>(store.totalEvents()), static_cast<long long>(store.lostEvents()));
        state.counters["connectsPerSecond"] = connected / seconds;
        filter.terminate();
        filter.waitForFinished(10'000);
    }
}
BENCHMARK(BM_EveryConnectionCounted)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
}  // namespace sentora
