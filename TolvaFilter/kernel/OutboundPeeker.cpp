#include "kernel/OutboundPeeker.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "Log.h"
#include "kernel/OutboundStream.h"
#include "kernel/PacketQueue.h"
#include "kernel/TCPSegment.h"

namespace tolva {
namespace {

// A whole segment of an offloaded send, headers included.
constexpr std::uint32_t wholePacket = 0xFFFF;
constexpr auto pollInterval = std::chrono::milliseconds(100);

double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

struct OutboundPeeker::State {
    // One connection being read.
    struct Stream {
        struct Segment {
            std::uint32_t id;
            std::uint32_t mark;
            std::uint64_t end;  // stream offset past its last byte
        };

        Stream(std::uint32_t firstSequence, std::shared_ptr<SourceFlow> reading,
               std::weak_ptr<FlowSource::Delegate> reader, std::uint64_t peekBytes, double now)
            : flow(std::move(reading)),
              filter(std::move(reader)),
              bytes(firstSequence),
              window(peekBytes),
              lastSeen(now) {}

        std::shared_ptr<SourceFlow> flow;
        std::weak_ptr<FlowSource::Delegate> filter;
        OutboundStream bytes;
        std::vector<Segment> held;  // in arrival order
        std::uint64_t window;       // unpassed bytes the filter asked to see
        std::uint64_t shown = 0;    // unpassed bytes the filter has seen
        double waitingSince = 0;    // when the oldest byte not passed on came
        double lastSeen;
    };
    struct Watch {
        PacketTuple tuple;
        std::uint32_t firstSequence;
        std::shared_ptr<SourceFlow> flow;
        std::weak_ptr<FlowSource::Delegate> filter;
        std::uint64_t peekBytes;
    };
    enum class Ending { passUnread, allowRest, drop };
    using Streams = std::unordered_map<PacketTuple, Stream, PacketTupleHash>;

    State(Configuration given, std::unique_ptr<PacketQueue> bound)
        : configuration(std::move(given)), queue(std::move(bound)), log(platform::logger("source")) {}

    void run();
    void handle(const QueuedPacket& packet);
    void adoptWatches(double now);
    // Shows the filter what it has not seen and acts on its answers, while they let it see more.
    void show(Streams::iterator at, double now);
    void end(Streams::iterator at, Ending ending);
    void sweep(double now);
    void releaseAll();

    const Configuration configuration;
    std::unique_ptr<PacketQueue> queue;
    std::thread reader;
    std::atomic<bool> stopping = false;
    Streams streams;  // the reader's alone

    mutable std::mutex mutex;  // guards what follows
    std::vector<Watch> watches;
    std::size_t streamCount = 0;
    Counters counters;
    const std::shared_ptr<spdlog::logger> log;
};

std::expected<std::unique_ptr<OutboundPeeker>, std::string> OutboundPeeker::open(Configuration configuration) {
    // Reading is best left undone rather than stalling connections: an overflow, or a queue
    // without a reader, lets segments pass.
    auto queue = PacketQueue::open(
        {.number = configuration.queueNumber, .maxLength = 4096, .failOpen = true, .copyRange = wholePacket});
    if (!queue) return std::unexpected(queue.error());
    auto state = std::make_shared<State>(std::move(configuration), std::move(*queue));
    state->reader = std::thread([state = state.get()] { state->run(); });
    return std::unique_ptr<OutboundPeeker>(new OutboundPeeker(std::move(state)));
}

OutboundPeeker::OutboundPeeker(std::shared_ptr<State> state) : state_(std::move(state)) {}

OutboundPeeker::~OutboundPeeker() { stop(); }

bool OutboundPeeker::watch(const PacketTuple& tuple, std::uint32_t firstSequence, std::shared_ptr<SourceFlow> flow,
                           std::weak_ptr<FlowSource::Delegate> filter, std::uint64_t peekBytes) {
    std::lock_guard lock(state_->mutex);
    if (state_->stopping || state_->streamCount >= state_->configuration.maximumConnections) return false;
    // The reader takes it before the connection's first data: the SYN has not left yet.
    state_->watches.push_back({tuple, firstSequence, std::move(flow), std::move(filter), peekBytes});
    ++state_->streamCount;
    ++state_->counters.connections;
    return true;
}

void OutboundPeeker::stop() {
    auto& state = *state_;
    if (!state.reader.joinable()) return;
    {
        std::lock_guard lock(state.mutex);
        state.stopping = true;
    }
    state.queue->wake();
    state.reader.join();
    state.releaseAll();
}

OutboundPeeker::Counters OutboundPeeker::counters() const {
    std::lock_guard lock(state_->mutex);
    auto counters = state_->counters;
    counters.lostPackets = state_->queue->lostPackets();
    return counters;
}

void OutboundPeeker::State::run() {
    const auto handler = [this](const QueuedPacket& packet) { handle(packet); };
    while (!stopping) {
        if (auto received = queue->receive(pollInterval, handler); !received) {
            log->critical("{}", received.error());
            return;
        }
        const double now = steadySeconds();
        adoptWatches(now);
        sweep(now);
    }
}

void OutboundPeeker::State::adoptWatches(double now) {
    std::vector<Watch> adopted;
    {
        std::lock_guard lock(mutex);
        adopted.swap(watches);
    }
    for (auto& watch : adopted) {
        // A port used again: whatever the old connection still held passes with it.
        if (const auto old = streams.find(watch.tuple); old != streams.end()) end(old, Ending::passUnread);
        streams.try_emplace(watch.tuple, watch.firstSequence, std::move(watch.flow), std::move(watch.filter),
                            watch.peekBytes, now);
    }
}

void OutboundPeeker::State::handle(const QueuedPacket& packet) {
    const double now = steadySeconds();
    adoptWatches(now);
    const auto& marks = configuration.marks;
    const auto segment = TCPSegment::parse(packet.bytes);
    const auto at = segment ? streams.find(segment->tuple) : streams.end();
    if (at == streams.end()) {
        // Not read (any more): the decided mark ends the connection's reading in the kernel.
        queue->accept(packet.id, marks.verdictMark(packet.mark, false));
        return;
    }
    auto& stream = at->second;
    stream.lastSeen = now;
    const bool waiting = stream.bytes.buffered() > 0;
    const auto placement = stream.bytes.add(segment->sequence, segment->payload);
    if (placement != OutboundStream::Placement::buffered) {
        // A resend: of bytes that passed (it passes too), or of bytes kept back (the sender sends
        // them once more after the reading, as it did for the copy dropped below).
        if (placement == OutboundStream::Placement::passed) {
            queue->accept(packet.id, marks.unmarked(packet.mark));
        } else {
            queue->drop(packet.id);
        }
        std::lock_guard lock(mutex);
        ++counters.retransmits;
        return;
    }
    if (!waiting) stream.waitingSince = now;
    stream.held.push_back({packet.id, packet.mark, stream.bytes.endOffset(segment->sequence, segment->payload.size())});
    if (stream.bytes.buffered() > configuration.maximumBuffered) {
        end(at, Ending::passUnread);
        return;
    }
    show(at, now);
}

void OutboundPeeker::State::show(Streams::iterator at, double now) {
    auto& stream = at->second;
    while (true) {
        const auto unpassed = stream.bytes.unpassed();
        const auto visible = std::min<std::uint64_t>(unpassed.size(), stream.window);
        if (visible <= stream.shown) return;
        const auto filter = stream.filter.lock();
        if (!filter) return end(at, Ending::allowRest);
        const auto verdict = filter->handleOutboundData(*stream.flow, stream.bytes.passedOffset(),
                                                        unpassed.first(static_cast<std::size_t>(visible)));
        stream.shown = visible;
        switch (verdict.kind) {
            case DataVerdict::Kind::allow: return end(at, Ending::allowRest);
            case DataVerdict::Kind::drop: return end(at, Ending::drop);
            case DataVerdict::Kind::passAndPeek: break;
        }
        const auto passing = std::min(verdict.passBytes, visible);
        stream.bytes.pass(passing);
        stream.shown -= passing;
        stream.window = verdict.peekBytes;
        if (stream.window == 0) return end(at, Ending::allowRest);
        // Segments whose every byte may pass go on; the reading goes on with the next ones.
        const auto passed = stream.bytes.passedOffset();
        const auto firstHeld = std::partition_point(stream.held.begin(), stream.held.end(),
                                                    [passed](const auto& held) { return held.end <= passed; });
        for (auto held = stream.held.begin(); held != firstHeld; ++held) {
            queue->accept(held->id, configuration.marks.unmarked(held->mark));
        }
        // Segments with bytes kept back are dropped, their bytes kept here: while a segment waits
        // in the queue, the sender holds later small writes back (until that one has left), so
        // the bytes the filter waits for would never come. It sends the dropped ones again.
        for (auto held = firstHeld; held != stream.held.end(); ++held) queue->drop(held->id);
        stream.held.clear();
        if (stream.bytes.buffered() == 0) stream.waitingSince = 0;
        stream.lastSeen = now;
    }
}

void OutboundPeeker::State::end(Streams::iterator at, Ending ending) {
    const auto& marks = configuration.marks;
    auto& stream = at->second;
    const bool denied = ending == Ending::drop;
    // Counted before the ends learn of it, so whoever sees the outcome sees the count.
    const auto count = [this](std::uint64_t Counters::*counter) {
        std::lock_guard lock(mutex);
        ++(counters.*counter);
    };
    if (ending == Ending::passUnread) count(&Counters::unread);
    if (denied) {
        count(&Counters::dropped);
        if (configuration.abort && !configuration.abort(at->first)) count(&Counters::notAborted);
    }
    // Deny makes the kernel reset the local end too, in case it could not abort the socket.
    for (const auto& held : stream.held) queue->accept(held.id, marks.verdictMark(held.mark, denied));
    {
        std::lock_guard lock(mutex);
        --streamCount;
    }
    if (ending == Ending::passUnread) {
        log->info("flow {}: its first bytes could not be read whole; the rest passes unread",
                  stream.flow->identifier().uuidString());
    }
    streams.erase(at);
}

void OutboundPeeker::State::sweep(double now) {
    for (auto at = streams.begin(); at != streams.end();) {
        const auto next = std::next(at);
        const auto& stream = at->second;
        const bool waiting = stream.bytes.buffered() > 0;
        if (waiting && now - stream.waitingSince >= configuration.holdLimit) {
            end(at, Ending::passUnread);
        } else if (!waiting && stream.held.empty() && now - stream.lastSeen >= configuration.idleLimit) {
            std::lock_guard lock(mutex);
            --streamCount;
            streams.erase(at);
        }
        at = next;
    }
}

void OutboundPeeker::State::releaseAll() {
    adoptWatches(steadySeconds());
    for (const auto& [tuple, stream] : streams) {
        for (const auto& held : stream.held) queue->accept(held.id, configuration.marks.verdictMark(held.mark, false));
    }
    streams.clear();
    queue->receive(std::chrono::milliseconds(0), [this](const QueuedPacket& packet) {
        queue->accept(packet.id, configuration.marks.verdictMark(packet.mark, false));
    });
    std::lock_guard lock(mutex);
    streamCount = 0;
}

}  // namespace tolva
