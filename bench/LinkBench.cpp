/*
 * Times calls and event batches crossing a Unix socket between two ends that live in one process.
 * Each benchmark builds its own LinkedPair, whose constructor returns once both directions are
 * connected, so setup stays outside the timed loop. Calls go out through one of the two proxies,
 * and the benchmark thread then sleeps on an atomic until the reply or the batch count arrives.
 * Batches are therefore sent one at a time, never queued behind each other.
 */
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>
#include <atomic>
#include <filesystem>
#include <memory>
#include <vector>

#include "LinkConnection.h"
#include "LinkListener.h"
#include "SampleRecords.h"
#include "flow/FlowEvent.h"
#include "link/FilterClientProtocol.h"
#include "link/FilterServiceProtocol.h"
#include "support/QuietFilterService.h"

namespace {

using tolva::FilterClientProtocol;
using tolva::FilterServiceProtocol;
using tolva::platform::LinkConnection;
using tolva::platform::LinkListener;
using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t batchSize = 5000;

// A filter and an application in this process, linked over a real Unix socket: the filter
// serves registerWithReply, the application counts the flowEvents batches it receives (and
// decodes them when asked to).
class LinkedPair {
public:
    explicit LinkedPair(bool decodeBatches) {
        // mkdtemp replaces the X's in place, so this must be a writable array; a fresh folder for
        // each pair keeps socket paths from colliding.
        char folder[] = "/tmp/tolva-bench-XXXXXX";
        folder_ = mkdtemp(folder);
        // Both ends are this same executable and user, so one requirement serves for the
        // listener's side and the application's.
        const tolva::platform::PeerRequirement ourselves(std::filesystem::read_symlink("/proc/self/exe"), getuid());

        listener_ = std::make_unique<LinkListener>(folder_ / "filter.sock");
        listener_->setAcceptHandler([this, ourselves](const std::shared_ptr<LinkConnection>& connection) {
            connection->setPeerRequirement(ourselves);
            FilterServiceProtocol::exportObject(*connection, std::make_shared<tolva::testing::QuietFilterService>());
            toApp_ = std::make_unique<FilterClientProtocol::Proxy>(connection, nullptr);
            // Set only after toApp_ is assigned: the constructor waits on this flag, so app() has
            // its proxy by the time a benchmark can call it.
            accepted_.store(true);
            accepted_.notify_all();
            return true;
        });
        (void)listener_->resume();

        app_ = LinkConnection::toSocket(folder_ / "filter.sock");
        app_->setPeerRequirement(ourselves);
        received_ = std::make_shared<Received>();
        FilterClientProtocol::exportObject(*app_, std::make_shared<CountingApp>(received_, decodeBatches));
        app_->resume();
        toFilter_ = std::make_unique<FilterServiceProtocol::Proxy>(app_, nullptr);
        accepted_.wait(false);
    }
    ~LinkedPair() {
        app_->invalidate();
        listener_.reset();
        std::filesystem::remove_all(folder_);
    }

    FilterServiceProtocol& filter() { return *toFilter_; }
    FilterClientProtocol& app() { return *toApp_; }
    // Waits until the application has received `count` batches in all.
    void awaitBatches(std::uint64_t count) {
        // The count is a running total since construction, not per call. With count 3 and seen 2,
        // wait(2) sleeps until the value is no longer 2, then the loop reloads and compares again;
        // a batch that arrived earlier ends it at once.
        for (auto seen = received_->batches.load(); seen < count; seen = received_->batches.load()) {
            received_->batches.wait(seen);
        }
    }

private:
    // Shared between the pair and the exported CountingApp, so the counter lives as long as either
    // still holds it.
    struct Received {
        std::atomic<std::uint64_t> batches{0};
    };
    class CountingApp final : public FilterClientProtocol {
    public:
        CountingApp(std::shared_ptr<Received> received, bool decode)
            : received_(std::move(received)), decode_(decode) {}
        void flowEvents(Bytes events) override {
            // Decoding comes before the increment, so awaitBatches also waits for the decoding and
            // its time is measured.
            if (decode_) benchmark::DoNotOptimize(tolva::JSON::decode<std::vector<tolva::FlowEvent>>(events));
            received_->batches.fetch_add(1);
            received_->batches.notify_all();
        }
        void ask(Bytes, Reply<Bytes> reply) override { reply({}); }

    private:
        std::shared_ptr<Received> received_;
        bool decode_;
    };

    std::filesystem::path folder_;
    std::unique_ptr<LinkListener> listener_;
    std::shared_ptr<LinkConnection> app_;
    std::shared_ptr<Received> received_;
    std::unique_ptr<FilterServiceProtocol::Proxy> toFilter_;
    std::unique_ptr<FilterClientProtocol::Proxy> toApp_;
    std::atomic<bool> accepted_{false};
};

std::vector<tolva::FlowEvent> sampleBatch() { return tolva::bench::sampleFlowEvents(batchSize); }

// One small call and its reply, from the application to the filter and back.
void linkSmallCallRoundTrip(benchmark::State& state) {
    LinkedPair pair(false);
    for (auto _ : state) {
        std::atomic<bool> replied{false};
        pair.filter().registerWithReply([&](bool) {
            replied.store(true);
            replied.notify_all();
        });
        replied.wait(false);
    }
}
// Wall-clock time, because the benchmark thread sleeps while the other end works and its CPU time
// would leave that out.
BENCHMARK(linkSmallCallRoundTrip)->UseRealTime();

// A batch of 5,000 events already encoded, from the filter to the application.
void linkFlowEventBatchTransfer(benchmark::State& state) {
    LinkedPair pair(false);
    // Encoded once before the loop, so only the transfer is timed.
    const auto payload = tolva::JSON::encode(sampleBatch());
    std::uint64_t sent = 0;
    for (auto _ : state) {
        pair.app().flowEvents(payload);
        pair.awaitBatches(++sent);
    }
    // Counts events rather than batches: 10 iterations report 50,000 items.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * batchSize));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * payload.size()));
    state.counters["batchBytes"] = static_cast<double>(payload.size());
}
BENCHMARK(linkFlowEventBatchTransfer)->UseRealTime()->Unit(benchmark::kMillisecond);

// The same with the work at both ends: encoding the batch and decoding it again.
void linkFlowEventBatchEncodedSentDecoded(benchmark::State& state) {
    LinkedPair pair(true);
    const auto batch = sampleBatch();
    std::uint64_t sent = 0;
    for (auto _ : state) {
        // Encoding sits inside the loop so that it is timed with the transfer and the decoding.
        pair.app().flowEvents(tolva::JSON::encode(batch));
        pair.awaitBatches(++sent);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * batchSize));
}
BENCHMARK(linkFlowEventBatchEncodedSentDecoded)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
