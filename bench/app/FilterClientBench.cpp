// The application's end of the filter link: what an event batch costs from the filter's send to
// the GUI thread (goal: a 5,000-event batch decoded within 20 ms), and an ask's round trip from
// the filter through the GUI thread and back (goal: p99 within 5 ms).

#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMetaObject>
#include <algorithm>
#include <atomic>
#include <filesystem>
#include <mutex>

#include "LinkConnection.h"
#include "LinkListener.h"
#include "flow/FlowEvent.h"
#include "json/JSON.h"
#include "link/FilterClientProtocol.h"
#include "link/FilterServiceProtocol.h"
#include "link/LinkExtensionClient.h"
#include "prompts/PromptAnswer.h"
#include "prompts/PromptRequest.h"
#include "scheduling/GuiQueue.h"
#include "scheduling/ManualScheduler.h"
#include "support/QuietFilterService.h"

namespace sentora {
namespace {

using tolva::FilterClientProtocol;
using tolva::FilterServiceProtocol;
using tolva::platform::LinkConnection;
using Bytes = std::vector<std::uint8_t>;

// Runs the GUI thread's event loop until `done` holds; other threads wake it with wake().
template <class Done>
void runGuiUntil(const Done& done) {
    while (!done()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}
void wake() {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] {}, Qt::QueuedConnection);
}

// The filter's end in this process, and the application's client of it on the real GUI thread's
// queue, registered.
class LinkedClient {
public:
    LinkedClient() {
        char folder[] = "/tmp/sentora-bench-XXXXXX";
        folder_ = mkdtemp(folder);
        const tolva::platform::PeerRequirement ourselves(std::filesystem::read_symlink("/proc/self/exe"), getuid());
        listener_ = std::make_unique<tolva::platform::LinkListener>(folder_ / "filter.sock");
        listener_->setAcceptHandler([this, ourselves](const std::shared_ptr<LinkConnection>& connection) {
            connection->setPeerRequirement(ourselves);
            FilterServiceProtocol::exportObject(*connection, std::make_shared<RegisteringFilter>());
            std::lock_guard lock(mutex_);
            app_ = connection;
            return true;
        });
        (void)listener_->resume();
        client_ = std::make_unique<LinkExtensionClient>(
            LinkExtensionClient::Configuration{.socketPath = folder_ / "filter.sock", .filter = ourselves}, clock_,
            std::make_shared<QtGuiQueue>());
        client_->onRegistered = [this] { registered_ = true; };
        client_->connect();
        runGuiUntil([this] { return registered_; });
    }
    ~LinkedClient() {
        client_.reset();
        listener_.reset();
        std::filesystem::remove_all(folder_);
    }

    LinkExtensionClient& client() { return *client_; }
    std::shared_ptr<LinkConnection> app() {
        std::lock_guard lock(mutex_);
        return app_;
    }

private:
    struct RegisteringFilter final : tolva::testing::QuietFilterService {
        void registerWithReply(Reply<bool> reply) override {
            reply(true);
            wake();
        }
    };

    std::filesystem::path folder_;
    ManualScheduler clock_;
    std::unique_ptr<tolva::platform::LinkListener> listener_;
    std::unique_ptr<LinkExtensionClient> client_;
    bool registered_ = false;
    std::mutex mutex_;
    std::shared_ptr<LinkConnection> app_;
};

Bytes batchOf(std::size_t count) {
    std::vector<tolva::FlowEvent> batch(count);
    for (std::size_t index = 0; index < count; ++index) {
        auto& event = batch[index];
        event.id = tolva::UUID::random();
        event.kind = index % 3 == 0 ? tolva::FlowEvent::Kind::opened : tolva::FlowEvent::Kind::stats;
        event.timestamp = tolva::Date{1'800'000'000.0 + static_cast<double>(index)};
        event.app = {"org.mozilla.firefox", std::nullopt, "/usr/lib/firefox/firefox", false, false};
        event.pid = 4242;
        event.resolvedHost = "host" + std::to_string(index % 500) + ".example.com";
        event.remoteIP = "93.184.216." + std::to_string(index % 250);
        event.remotePort = 443;
        event.bytesIn = 48'000;
        event.bytesOut = 1200;
        event.verdict = tolva::Action::allow;
    }
    return tolva::JSON::encode(batch);
}

// The decoding alone, as the link's thread does it.
void BM_EventBatchDecode(benchmark::State& state) {
    const auto payload = batchOf(5000);
    for (auto _ : state) {
        auto events = tolva::JSON::decode<std::vector<tolva::FlowEvent>>(payload);
        benchmark::DoNotOptimize(events);
    }
    state.counters["kB"] = static_cast<double>(payload.size()) / 1000;
}
BENCHMARK(BM_EventBatchDecode)->Unit(benchmark::kMillisecond);

// From the filter's send of a 5,000-event batch to onEvents on the GUI thread: the socket, the
// decoding on the link's thread and the hand-over.
void BM_EventBatchToGui(benchmark::State& state) {
    LinkedClient linked;
    std::size_t delivered = 0;
    linked.client().onEvents = [&](ExtensionClient::Events events) { delivered += events.size(); };
    const auto payload = batchOf(5000);
    for (auto _ : state) {
        delivered = 0;
        QElapsedTimer timer;
        timer.start();
        (void)linked.app()->send(std::string(FilterClientProtocol::flowEventsMethod), payload);
        runGuiUntil([&] { return delivered == 5000; });
        state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
    }
}
BENCHMARK(BM_EventBatchToGui)->UseManualTime()->Unit(benchmark::kMillisecond);

// An ask from the filter, answered at once on the GUI thread, back at the filter.
void BM_AskRoundTrip(benchmark::State& state) {
    LinkedClient linked;
    linked.client().onAsk = [](const tolva::PromptRequest&, ExtensionClient::AnswerReply reply) {
        reply(tolva::PromptAnswer{.action = tolva::Action::allow});
    };
    tolva::PromptRequest request;
    request.flow.id = tolva::UUID::random();
    request.flow.app.path = "/usr/bin/curl";
    request.flow.remoteIP = "93.184.216.34";
    request.flow.remotePort = 443;
    request.deadline = tolva::Date{1'800'000'000};
    const auto payload = tolva::JSON::encode(request);
    std::vector<double> samples;
    for (auto _ : state) {
        std::atomic<bool> answered = false;
        QElapsedTimer timer;
        timer.start();
        linked.app()->call(std::string(FilterClientProtocol::askMethod), payload, [&](auto) {
            answered = true;
            wake();
        });
        runGuiUntil([&] { return answered.load(); });
        const auto seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
        state.SetIterationTime(seconds);
        samples.push_back(seconds * 1000);
    }
    std::ranges::sort(samples);
    const auto at = [&](double share) { return samples[static_cast<std::size_t>(share * (samples.size() - 1))]; };
    state.counters["p50Ms"] = at(0.5);
    state.counters["p99Ms"] = at(0.99);
}
BENCHMARK(BM_AskRoundTrip)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(2000);

}  // namespace
}  // namespace sentora
