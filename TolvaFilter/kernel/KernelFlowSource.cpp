#include "kernel/KernelFlowSource.h"

#include <netinet/in.h>
#include <spdlog/spdlog.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "Log.h"
#include "attribution/AuditToken.h"
#include "foundation/WakeDeferral.h"
#include "kernel/ConnectionReports.h"
#include "kernel/DecisionMemory.h"
#include "kernel/InboundCopies.h"
#include "kernel/NamespaceClaim.h"
#include "kernel/OutboundPeeker.h"
#include "kernel/PacketQueue.h"
#include "kernel/SocketOwners.h"
#include "kernel/TCPSegment.h"
#include "kernel/VerdictSender.h"

namespace tolva {
namespace {

double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Headers, and the whole of a first datagram up to the classic DNS message size.
constexpr std::uint32_t firstPacketCopy = 576;

bool denies(const NewFlowVerdict& verdict) { return verdict.kind == NewFlowVerdict::Kind::drop; }

bool readsInbound(const NewFlowVerdict& verdict) {
    return verdict.kind == NewFlowVerdict::Kind::filterData && verdict.filterInbound;
}

bool readsOutbound(const NewFlowVerdict& verdict) {
    return verdict.kind == NewFlowVerdict::Kind::filterData && verdict.filterOutbound && verdict.peekOutboundBytes > 0;
}

// A datagram flow whose verdict asks to read its outbound data is judged on its first datagram,
// before that leaves; the datagrams that follow share the flow's answer.
NewFlowVerdict judgeFirstDatagram(FlowSource::Delegate& filter, const SourceFlow& flow, const QueuedPacket& packet,
                                  const NewFlowVerdict& verdict) {
    if (!readsOutbound(verdict) || packet.hook != QueuedPacket::Hook::output) return verdict;
    const auto payload = udpPayload(packet.bytes);
    if (!payload) return verdict;
    const auto judged = filter.handleOutboundData(flow, 0, *payload);
    return judged.kind == DataVerdict::Kind::drop ? NewFlowVerdict::drop() : verdict;
}

FlowDescription describe(const PacketTuple& tuple, QueuedPacket::Hook hook, const std::optional<FlowOwner>& owner) {
    FlowDescription description;
    description.identifier = UUID::random();
    description.socketProtocol = tuple.protocol;
    const bool inbound = hook == QueuedPacket::Hook::input;
    description.direction = inbound ? FlowDirection::inbound : FlowDirection::outbound;
    description.remoteEndpoint = inbound ? FlowEndpoint{tuple.sourceAddress(), tuple.sourcePort}
                                         : FlowEndpoint{tuple.destinationAddress(), tuple.destinationPort};
    if (owner) {
        const auto token =
            AuditToken{.pid = owner->pid, .pidVersion = owner->pidVersion, .uid = owner->uid, .gid = owner->gid}
                .bytes();
        description.appAuditToken = token;
        description.processAuditToken = token;
        description.program = owner->program;
    }
    return description;
}

}  // namespace

struct KernelFlowSource::State : std::enable_shared_from_this<State> {
    // A paused flow's packets, in arrival order, with the marks they came with.
    struct Held {
        struct Packet {
            std::uint32_t id;
            std::uint32_t mark;
        };
        std::vector<Packet> packets;
        double deadline;
        const SourceFlow* flow;  // which flow holds them (compared, never followed)
        UUID identifier;
        std::weak_ptr<SourceFlow> handle;
        std::optional<std::uint32_t> synSequence;  // an outbound connection's, for reading its bytes
        std::uint64_t socketCookie;                // the sending socket's, where it is decided by socket
        // What the answer holds for: a TCP connection's SYN sequence, a datagram flow's socket.
        std::optional<std::uint64_t> connection;
    };

    explicit State(Configuration given)
        : configuration(withSockets(std::move(given))),
          rules({.queueNumber = this->configuration.queueNumber,
                 .peekQueueNumber = this->configuration.peekQueueNumber,
                 .marks = this->configuration.marks,
                 .undecidedSockets = this->configuration.undecidedSockets}),
          memory(this->configuration.memoryLifetime),
          log(platform::logger("source")) {}

    // Datagrams are decided by socket only where the owners give each flow's socket.
    static Configuration withSockets(Configuration configuration) {
        if (!configuration.owners) configuration.undecidedSockets = nullptr;
        return configuration;
    }
    // Whether a packet's flow is decided by its socket: an outbound datagram.
    bool bySocket(const PacketTuple& tuple, QueuedPacket::Hook hook) const {
        return configuration.undecidedSockets && tuple.protocol == IPPROTO_UDP && hook == QueuedPacket::Hook::output;
    }

    // Opens the queue and its side readers, installs the rules and starts the reader, unless it
    // runs. Under `mutex` (in `lock`), which a failure may release to let side readers go outside it.
    std::optional<FlowSourceError> start(std::unique_lock<std::mutex>& lock);
    // The DNS answer copies and the connection reports, each where the kernel gives them.
    void startSideReaders();
    // Whether copies of DNS answers may wait unread (reader thread).
    bool copiesWaiting() const;
    // The reader of connections' first bytes, where they are to be read and the kernel lets us.
    std::unique_ptr<OutboundPeeker> openPeeker();
    void startReader(NamespaceClaim claimed, std::unique_ptr<PacketQueue> opened,
                     std::unique_ptr<OutboundPeeker> peeking);
    void run();
    void handlePacket(const QueuedPacket& packet);
    void applyPendingStance();
    // Answers every held packet of `tuple` with `verdict` if `flow` still holds them. Under `mutex`.
    // `later`: the reader has more packets waiting (see `answer`).
    void releaseLocked(const PacketTuple& tuple, const SourceFlow* flow, const NewFlowVerdict& verdict,
                       bool later = false);
    // Accepts the packet carrying `mark`, or drops it (none). On the reader, or under `mutex`.
    // `later`: the reader has more packets waiting, so the verdict goes to the sending thread.
    void answer(std::uint32_t id, std::optional<std::uint32_t> mark, bool later);
    // Starts reading the outbound bytes of a held connection; false when it cannot be read.
    bool watchLocked(const PacketTuple& tuple, const Held& pending, const NewFlowVerdict& verdict);
    void expireHolds(double now);
    // What an allowed flow's verdict asks for after its first packet: its inbound bytes, reports.
    // `since`: when the flow began, where that was before now.
    void follow(const std::shared_ptr<SourceFlow>& flow, const PacketTuple& tuple, const NewFlowVerdict& verdict,
                std::optional<double> since = std::nullopt);
    // Keeps a reusable verdict on the outbound `flow` in the kernel, stamped before its decision.
    void keep(const SourceFlow& flow, const PacketTuple& tuple, const NewFlowVerdict& verdict, std::uint64_t stamp);
    // Hands the flows the kernel answered to the filter, and follows the allowed ones.
    void answered(std::vector<VerdictCache::Answer> answers);
    std::shared_ptr<Delegate> filter() const;

    const Configuration configuration;
    KernelRules rules;
    std::thread reader;
    std::atomic<bool> stopping = false;
    // The reader's rounds, for the watchdog, while it reads: read without `mutex`, which a stuck
    // reader may hold.
    std::atomic<bool> reading = false;
    std::atomic<std::uint64_t> rounds = 0;
    // Set before the reader starts; the reader uses it freely, other threads under `mutex`.
    std::shared_ptr<InboundCopies> copies;
    std::shared_ptr<ConnectionReports> reports;
    // The kernel's count of copies made when the copies started; none: not counted.
    std::optional<std::uint64_t> copiesBefore;

    // The filter, apart from `mutex`: the copy and report threads look it up for every event,
    // often while the reader holds `mutex` across a verdict.
    mutable std::mutex delegateMutex;
    std::weak_ptr<Delegate> delegate;

    mutable std::mutex mutex;  // guards everything below
    DecisionMemory memory;
    FlowStance stance;
    std::optional<FlowStance> pendingStance;  // applied by the reader
    std::optional<NamespaceClaim> claim;      // while running: the rules here are ours
    std::unique_ptr<PacketQueue> queue;       // while running
    std::unique_ptr<VerdictSender> sender;    // the queue's, while the reader runs
    std::unique_ptr<OutboundPeeker> peeker;   // while running, when the kernel lets us read
    std::unordered_map<PacketTuple, Held, PacketTupleHash> held;
    std::size_t heldPackets = 0;
    Counters counters;
    // The filter's decisions' generation, put in force again whenever the source starts.
    std::atomic<std::uint32_t> generation = 0;
    std::atomic<std::uint64_t> answeredFlows = 0;
    std::atomic<std::uint64_t> missedFlows = 0;
    const std::shared_ptr<spdlog::logger> log;
};

class KernelFlowSource::Flow final : public SourceFlow, public std::enable_shared_from_this<Flow> {
public:
    // `stamp`: the verdict cache's, taken before the filter saw the flow.
    Flow(FlowDescription description, std::weak_ptr<State> state, PacketTuple tuple, std::uint64_t stamp = 0)
        : SourceFlow(std::move(description)), state_(std::move(state)), tuple_(tuple), stamp_(stamp) {}

protected:
    void applyResume(const NewFlowVerdict& verdict) override {
        auto state = state_.lock();
        if (!state) return;
        // Followed before the packet leaves: its answer can come back at once.
        state->follow(shared_from_this(), tuple_, verdict);
        // Kept before the packet leaves, so the program's next flow finds it.
        state->keep(*this, tuple_, verdict, stamp_);
        std::lock_guard lock(state->mutex);
        state->releaseLocked(tuple_, this, verdict);
    }

    void resumedAgain(const NewFlowVerdict&) override {
        if (auto state = state_.lock()) state->log->error("flow {} resumed twice; ignored", identifier().uuidString());
    }

private:
    std::weak_ptr<State> state_;
    const PacketTuple tuple_;
    const std::uint64_t stamp_;
};

KernelFlowSource::KernelFlowSource(Configuration configuration)
    : state_(std::make_shared<State>(std::move(configuration))) {}

KernelFlowSource::~KernelFlowSource() { stop(); }

void KernelFlowSource::setDelegate(std::weak_ptr<Delegate> delegate) {
    std::lock_guard lock(state_->delegateMutex);
    state_->delegate = std::move(delegate);
}

void KernelFlowSource::setStance(const FlowStance& stance) {
    std::lock_guard lock(state_->mutex);
    if (!state_->queue) {
        state_->stance = stance;
        return;
    }
    state_->pendingStance = stance;
    state_->queue->wake();
}

std::optional<std::uint64_t> KernelFlowSource::readerRounds() const {
    if (!state_->reading) return std::nullopt;
    return state_->rounds.load(std::memory_order_relaxed);
}

std::optional<double> KernelFlowSource::holdLimit() const { return state_->configuration.maximumHold; }

void KernelFlowSource::decisionsChanged(std::uint32_t generation) {
    state_->generation = generation;
    std::lock_guard lock(state_->mutex);
    if (state_->configuration.verdicts && state_->queue) state_->configuration.verdicts->setGeneration(generation);
}

void KernelFlowSource::namesLearned(std::span<const std::string> addresses) {
    const auto& verdicts = state_->configuration.verdicts;
    if (!verdicts) return;
    std::vector<IPAddress> parsed;
    for (const auto& text : addresses) {
        if (auto address = IPAddress::parse(text)) parsed.push_back(*address);
    }
    verdicts->namesLearned(parsed);
}

KernelFlowSource::Counters KernelFlowSource::counters() const {
    std::lock_guard lock(state_->mutex);
    auto counters = state_->counters;
    if (state_->queue) counters.lostPackets = state_->queue->lostPackets();
    if (state_->copies) counters.lostCopies = state_->copies->lostCopies();
    if (state_->reports) {
        counters.lostReports = state_->reports->lostEvents();
        counters.reportedFlows = state_->reports->watched();
    }
    if (state_->peeker) {
        const auto peeks = state_->peeker->counters();
        counters.peekedFlows = peeks.connections;
        counters.unreadPeeks = peeks.unread;
        counters.droppedPeeks = peeks.dropped;
        counters.notAborted = peeks.notAborted;
        counters.lostPackets += peeks.lostPackets;
    }
    counters.answeredFlows = state_->answeredFlows.load();
    counters.missedFlows = state_->missedFlows.load();
    if (const auto& verdicts = state_->configuration.verdicts) {
        counters.keptVerdicts = verdicts->entries();
        counters.verdictMemory = verdicts->memoryBytes();
    }
    return counters;
}

std::optional<FlowSource::CacheCounters> KernelFlowSource::cacheCounters() const {
    if (!state_->configuration.verdicts) return std::nullopt;
    const auto counted = counters();
    return CacheCounters{.hits = counted.answeredFlows,
                         .misses = counted.missedFlows,
                         .entries = counted.keptVerdicts,
                         .memoryBytes = counted.verdictMemory};
}

void KernelFlowSource::applySettings(Completion done) {
    std::unique_lock lock(state_->mutex);
    auto failure = state_->start(lock);
    if (lock.owns_lock()) lock.unlock();
    done(std::move(failure));
}

void KernelFlowSource::stop() {
    auto& state = *state_;
    {
        std::lock_guard lock(state.mutex);
        if (!state.queue) return;
        state.stopping = true;
        state.queue->wake();
    }
    if (state.reader.joinable()) state.reader.join();
    state.reading = false;
    {
        // What the reader left to send goes first; from here on verdicts are sent directly.
        std::lock_guard lock(state.mutex);
        state.sender.reset();
    }
    // Off, the filter answers nothing, in the kernel either.
    if (const auto& verdicts = state.configuration.verdicts) {
        verdicts->setGeneration(0);
        verdicts->stop();
    }
    // No rule sends packets here any more; what was held or queued passes, as with no filter.
    state.rules.remove();
    {
        // Its thread may be waiting for `mutex`: it ends outside it.
        std::shared_ptr<InboundCopies> copies;
        std::shared_ptr<ConnectionReports> reports;
        std::lock_guard lock(state.mutex);
        copies = std::exchange(state.copies, nullptr);
        reports = std::exchange(state.reports, nullptr);
    }
    if (state.peeker) state.peeker->stop();
    std::lock_guard lock(state.mutex);
    state.peeker.reset();
    for (auto& [tuple, held] : state.held) {
        for (const auto& packet : held.packets) state.queue->accept(packet.id, packet.mark);
    }
    state.held.clear();
    state.heldPackets = 0;
    state.queue->receive(std::chrono::milliseconds(0),
                         [&state](const QueuedPacket& packet) { state.queue->accept(packet.id, packet.mark); });
    state.queue.reset();
    state.claim.reset();
}

std::optional<FlowSourceError> KernelFlowSource::State::start(std::unique_lock<std::mutex>& lock) {
    if (queue) return std::nullopt;
    if (configuration.marks.peek() && configuration.queueNumber == configuration.peekQueueNumber) {
        return FlowSourceError{"the decision queue and the reading queue are both " +
                               std::to_string(configuration.queueNumber)};
    }
    // Before anything is touched: the rules of a filter that runs here are not ours to change.
    auto claimed = NamespaceClaim::take();
    if (!claimed) return FlowSourceError{claimed.error()};
    if (const auto squatter = claimed->squatter()) {
        log->warn(
            "uid {} holds the name \"{}\" that marks this network namespace's filter; it is no "
            "filter, so this one filters without it",
            *squatter, NamespaceClaim::name);
    }
    auto opened = PacketQueue::open({.number = configuration.queueNumber,
                                     .maxLength = configuration.queueLength,
                                     .failOpen = stance.releasesUnanswered(),
                                     .copyRange = firstPacketCopy});
    if (!opened) {
        // Rules that a crashed run left would send flows to a queue no one reads.
        rules.remove();
        return FlowSourceError{opened.error()};
    }
    startSideReaders();
    auto peeking = openPeeker();
    if (auto installed = rules.install(stance); !installed) {
        // The side readers' threads are joined outside `mutex`, when these go.
        const auto unusedCopies = std::exchange(copies, nullptr);
        const auto unusedReports = std::exchange(reports, nullptr);
        lock.unlock();
        return FlowSourceError{"cannot install the filter's rules: " + installed.error()};
    }
    startReader(std::move(*claimed), std::move(*opened), std::move(peeking));
    if (const auto& verdicts = configuration.verdicts) {
        verdicts->start([weak = weak_from_this()](std::vector<VerdictCache::Answer> answers) {
            if (auto running = weak.lock()) running->answered(std::move(answers));
        });
        verdicts->setGeneration(generation);
        log->info("verdicts decided before are answered at the connect or send");
    }
    return std::nullopt;
}

// The count is read after the flow's first packet came, so every copy made before that packet
// was counted; one that is read is counted as read only once the filter has it.
bool KernelFlowSource::State::copiesWaiting() const {
    const auto& sockets = configuration.undecidedSockets;
    const auto made = sockets && copiesBefore ? sockets->copiesMade() : std::nullopt;
    return !made || *made - *copiesBefore != copies->copiesRead();
}

void KernelFlowSource::State::startSideReaders() {
    const auto runningFilter = [weak = weak_from_this()] {
        auto running = weak.lock();
        return running ? running->filter() : nullptr;
    };
    rules.copyAnswersTo(std::nullopt);
    if (const auto group = configuration.answerGroup) {
        auto started =
            InboundCopies::start({.group = *group, .receiveBuffer = configuration.answerReceiveBuffer}, runningFilter);
        if (started) {
            copies = std::move(*started);
            // Before the rules that copy and count are in.
            copiesBefore = configuration.undecidedSockets ? configuration.undecidedSockets->copiesMade() : std::nullopt;
            rules.copyAnswersTo(group);
        } else {
            // Flows are still decided; only names that programs look up stay unknown.
            log->warn("DNS answers are not read: {}", started.error());
        }
    }
    if (configuration.reports) {
        auto started = ConnectionReports::start({.receiveBuffer = configuration.reportReceiveBuffer,
                                                 .statisticsInterval = configuration.statisticsInterval,
                                                 .socketEnds = configuration.socketEnds},
                                                runningFilter);
        if (started) {
            reports = std::move(*started);
        } else {
            log->warn("flows are not reported: {}", started.error());
        }
    }
}

std::unique_ptr<OutboundPeeker> KernelFlowSource::State::openPeeker() {
    if (!configuration.marks.peek()) return nullptr;
    auto opened = OutboundPeeker::open({.queueNumber = configuration.peekQueueNumber,
                                        .marks = configuration.marks,
                                        .holdLimit = configuration.peekHold,
                                        .abort = abortSocket});
    if (!opened) {
        log->warn("connections pass without reading their first bytes: {}", opened.error());
        return nullptr;
    }
    return std::move(*opened);
}

void KernelFlowSource::State::startReader(NamespaceClaim claimed, std::unique_ptr<PacketQueue> opened,
                                          std::unique_ptr<OutboundPeeker> peeking) {
    claim.emplace(std::move(claimed));
    queue = std::move(opened);
    sender = std::make_unique<VerdictSender>([queue = queue.get()](const VerdictSender::Verdict& verdict) {
        if (verdict.mark) {
            queue->accept(verdict.id, *verdict.mark);
        } else {
            queue->drop(verdict.id);
        }
    });
    peeker = std::move(peeking);
    stopping = false;
    reading = true;
    reader = std::thread([weak = weak_from_this()] {
        if (auto running = weak.lock()) running->run();
    });
    log->info("filtering new flows through queue {} ({}, {})", configuration.queueNumber,
              stance.killSwitch     ? "refusing when the filter is gone"
              : stance.defaultAllow ? "passing when the filter is gone"
                                    : "waiting for the filter",
              configuration.owners ? "with process attribution" : "without process attribution");
}

void KernelFlowSource::State::run() {
    const auto handler = [this](const QueuedPacket& packet) { handlePacket(packet); };
    while (!stopping) {
        rounds.fetch_add(1, std::memory_order_relaxed);
        if (auto received = queue->receive(std::chrono::milliseconds(500), handler); !received) {
            log->critical("{}", received.error());
            return;
        }
        applyPendingStance();
        expireHolds(steadySeconds());
    }
}

void KernelFlowSource::State::applyPendingStance() {
    std::optional<FlowStance> next;
    {
        std::lock_guard lock(mutex);
        next = std::exchange(pendingStance, std::nullopt);
    }
    if (!next || *next == stance) return;
    if (auto updated = rules.update(*next); !updated) {
        log->error("cannot change the filter's rules: {}", updated.error());
        return;
    }
    const auto handler = [this](const QueuedPacket& packet) { handlePacket(packet); };
    if (auto changed = queue->setFailOpen(next->releasesUnanswered(), handler); !changed) {
        log->error("{}", changed.error());
    }
    std::lock_guard lock(mutex);
    stance = *next;
}

void KernelFlowSource::State::handlePacket(const QueuedPacket& packet) {
    const auto& marks = configuration.marks;
    const auto tuple = PacketTuple::parse(packet.bytes);
    const bool later = packet.moreWaiting;
    if (!tuple) {
        answer(packet.id, marks.verdictMark(packet.mark, false), later);
        return;
    }
    const double now = steadySeconds();
    const auto segment = tuple->protocol == IPPROTO_TCP ? TCPSegment::parse(packet.bytes) : std::nullopt;
    const auto connection =
        segment && (segment->flags & TCPSegment::syn) ? std::optional(segment->sequence) : std::nullopt;
    {
        std::lock_guard lock(mutex);
        if (const auto pending = held.find(*tuple); pending != held.end()) {
            // A datagram that follows a paused one waits with it, to leave in order.
            if (pending->second.packets.size() < configuration.heldPerFlow && heldPackets < configuration.heldOverall) {
                pending->second.packets.push_back({packet.id, packet.mark});
                ++heldPackets;
            } else {
                answer(packet.id, std::nullopt, later);
                ++counters.droppedHeld;
            }
            return;
        }
        // A datagram decided by socket comes here only from a socket not decided yet: an allow
        // remembered for its addresses was another socket's, and so is a denial unless its socket
        // sent this datagram too.
        std::optional<std::uint64_t> flowMark = connection;
        if (bySocket(*tuple, packet.hook) && memory.holds(*tuple, now)) {
            flowMark = configuration.undecidedSockets->sender(*tuple);
        }
        if (const auto denied = memory.recall(*tuple, now, flowMark);
            denied && (*denied || !bySocket(*tuple, packet.hook))) {
            answer(packet.id, marks.verdictMark(packet.mark, *denied), later);
            return;
        }
    }
    const auto filter = this->filter();
    if (!filter) {
        answer(packet.id, marks.verdictMark(packet.mark, false), later);
        return;
    }
    const auto owner = configuration.owners ? configuration.owners->owner(*tuple, packet.hook) : std::nullopt;
    // Before the filter reads the names of the flow's address.
    const auto stamp = configuration.verdicts ? configuration.verdicts->stamp() : 0;
    auto flow = std::make_shared<Flow>(describe(*tuple, packet.hook, owner), weak_from_this(), *tuple, stamp);
    const auto synSequence = packet.hook == QueuedPacket::Hook::output ? connection : std::nullopt;
    {
        // Registered before the filter sees the flow: a resume may come before the verdict does.
        std::lock_guard lock(mutex);
        held[*tuple] = Held{{{packet.id, packet.mark}},
                            now + configuration.maximumHold,
                            flow.get(),
                            flow->identifier(),
                            flow,
                            synSequence,
                            owner && bySocket(*tuple, packet.hook) ? owner->socketCookie : 0,
                            owner && bySocket(*tuple, packet.hook) ? std::optional<std::uint64_t>(owner->socketCookie)
                                                                   : std::optional<std::uint64_t>(connection)};
        ++heldPackets;
    }
    // Answers copied before this flow's first packet name its address: read them first, unless
    // the kernel's count says every copy it made was read.
    if (copies && copiesWaiting()) copies->drain();
    // What the decision hands to other threads (its events for the application) waits until the
    // verdict is out: the connect waits for nothing else, and a thread woken meanwhile would
    // take the core that the program, woken by the verdict, is about to need.
    WakeDeferral handOvers;
    if (configuration.verdicts && packet.hook == QueuedPacket::Hook::output &&
        (tuple->protocol == IPPROTO_TCP || tuple->protocol == IPPROTO_UDP)) {
        missedFlows.fetch_add(1, std::memory_order_relaxed);
    }
    const auto verdict = filter->handleNewFlow(flow);
    if (verdict.kind == NewFlowVerdict::Kind::pause) return;
    // Followed before the packet leaves: its answer can come back at once.
    follow(flow, *tuple, verdict);
    const bool datagram = tuple->protocol == IPPROTO_UDP || tuple->protocol == IPPROTO_UDPLITE;
    const auto judged = datagram ? judgeFirstDatagram(*filter, *flow, packet, verdict) : verdict;
    // Kept before the packet leaves, so the program's next flow finds it.
    keep(*flow, *tuple, judged, stamp);
    std::lock_guard lock(mutex);
    releaseLocked(*tuple, flow.get(), judged, later);
}

void KernelFlowSource::State::keep(const SourceFlow& flow, const PacketTuple& tuple, const NewFlowVerdict& verdict,
                                   std::uint64_t stamp) {
    const auto& verdicts = configuration.verdicts;
    const auto& description = flow.description();
    if (!verdicts || !verdict.reusable || !description.program || description.direction != FlowDirection::outbound) {
        return;
    }
    verdicts->remember(*description.program, tuple, !denies(verdict), verdict.reusable->rule,
                       verdict.reusable->generation, stamp);
}

void KernelFlowSource::State::answered(std::vector<VerdictCache::Answer> answers) {
    const auto filter = this->filter();
    if (!filter) return;
    answeredFlows.fetch_add(answers.size());
    for (auto& answer : answers) {
        auto flow = std::make_shared<Flow>(describe(answer.tuple, QueuedPacket::Hook::output, answer.owner),
                                           weak_from_this(), answer.tuple);
        const auto verdict = filter->handleAnsweredFlow(flow, answer.allowed, answer.rule);
        // It may have ended already: its reports start from its first packet.
        if (answer.allowed) follow(flow, answer.tuple, verdict, answer.at);
    }
}

void KernelFlowSource::State::answer(std::uint32_t id, std::optional<std::uint32_t> mark, bool later) {
    if (sender) {
        sender->send({id, mark}, later);
    } else if (mark) {
        queue->accept(id, *mark);
    } else {
        queue->drop(id);
    }
}

std::shared_ptr<FlowSource::Delegate> KernelFlowSource::State::filter() const {
    std::lock_guard lock(delegateMutex);
    return delegate.lock();
}

void KernelFlowSource::State::follow(const std::shared_ptr<SourceFlow>& flow, const PacketTuple& tuple,
                                     const NewFlowVerdict& verdict, std::optional<double> since) {
    if (denies(verdict)) return;
    std::shared_ptr<InboundCopies> copier;
    std::shared_ptr<ConnectionReports> reporter;
    {
        std::lock_guard lock(mutex);
        copier = copies;
        reporter = reports;
    }
    const bool inbound = flow->description().direction == FlowDirection::inbound;
    if (copier && readsInbound(verdict)) copier->watch(inbound ? tuple : tuple.reversed(), flow);
    if (reporter && verdict.shouldReport) {
        reporter->watch(tuple, flow, !inbound,
                        verdict.statisticsReportFrequency != NewFlowVerdict::ReportFrequency::none, since);
    }
}

bool KernelFlowSource::State::watchLocked(const PacketTuple& tuple, const Held& pending,
                                          const NewFlowVerdict& verdict) {
    if (!peeker || !readsOutbound(verdict) || !pending.synSequence) return false;
    auto flow = pending.handle.lock();
    return flow && peeker->watch(tuple, *pending.synSequence + 1, std::move(flow), filter(), verdict.peekOutboundBytes);
}

void KernelFlowSource::State::releaseLocked(const PacketTuple& tuple, const SourceFlow* flow,
                                            const NewFlowVerdict& verdict, bool later) {
    const auto pending = held.find(tuple);
    if (pending == held.end() || pending->second.flow != flow || !queue) return;
    const bool denied = denies(verdict);
    // Before the datagrams leave: those that follow must not come back as undecided.
    if (!denied && pending->second.socketCookie != 0) {
        configuration.undecidedSockets->decide(pending->second.socketCookie, tuple);
    }
    const bool read = !denied && watchLocked(tuple, pending->second, verdict);
    for (const auto& packet : pending->second.packets) {
        answer(packet.id, configuration.marks.verdictMark(packet.mark, denied, read), later);
    }
    heldPackets -= pending->second.packets.size();
    const auto connection = pending->second.connection;
    held.erase(pending);
    memory.remember(tuple, denied, steadySeconds(), connection);
}

void KernelFlowSource::State::expireHolds(double now) {
    std::lock_guard lock(mutex);
    std::vector<std::pair<PacketTuple, Held>> expired;
    for (const auto& [tuple, pending] : held) {
        if (pending.deadline <= now) expired.emplace_back(tuple, pending);
    }
    for (const auto& [tuple, pending] : expired) {
        // The filter is told by the flow, so that what it reports is what happened here; a flow it
        // is resuming this very moment is left to that resume.
        const auto flow = pending.handle.lock();
        if (flow && !flow->releaseBySource()) continue;
        log->warn("flow {} held for {} s without an answer: {}", pending.identifier.uuidString(),
                  configuration.maximumHold, stance.defaultAllow ? "allowed" : "denied");
        releaseLocked(tuple, pending.flow, stance.defaultAllow ? NewFlowVerdict::allow() : NewFlowVerdict::drop());
        ++counters.expiredHolds;
    }
}

}  // namespace tolva
