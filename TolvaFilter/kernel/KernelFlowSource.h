#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "kernel/FlowOwners.h"
#include "kernel/KernelRules.h"
#include "kernel/MarkBits.h"
#include "kernel/SocketEnds.h"
#include "kernel/UndecidedSockets.h"
#include "kernel/VerdictCache.h"
#include "source/FlowSource.h"

namespace tolva {

// The machine's real flows: every new TCP connection and UDP flow, outbound and inbound, is held
// in the kernel's packet queue until the filter answers. Allow lets the packet go on; deny marks
// it so the kernel refuses it at once (a reset, or ICMP port-unreachable); pause keeps it, with
// any datagrams of the same flow that follow, until the flow is resumed. Answers are remembered
// per 5-tuple for a while, so retransmits and follow-ups are answered without a second question.
// An outbound TCP connection allowed with a request to read its outbound data is read by an
// OutboundPeeker on a second queue. One thread reads each queue and calls the delegate; resumes
// come from any thread. With a VerdictCache, a verdict the filter marks reusable is kept in the
// kernel, which answers the same program's later flows to the same end at their connect or send
// (while the filter's decisions stay in that verdict's generation); each is handed to the filter
// as answered, and followed for its reports like the others.
class KernelFlowSource final : public FlowSource {
public:
    static constexpr double defaultMaximumHold = 75;

    struct Configuration {
        std::uint16_t queueNumber = 7047;
        std::uint16_t peekQueueNumber = 7048;
        MarkBits marks = *MarkBits::fromMask(MarkBits::defaultMask);
        std::uint32_t queueLength = 4096;
        // Held datagrams of one paused flow, and of all of them; more are dropped (and counted).
        std::size_t heldPerFlow = 64;
        std::size_t heldOverall = 1024;
        // A paused flow is released with the stance's default after this long: a held SYN still
        // uses up the application's connect retries (about 127 s with the kernel's defaults).
        double maximumHold = defaultMaximumHold;
        double memoryLifetime = 120;
        // The log group through which inbound DNS packets are copied for flows whose verdict asks
        // to read inbound data; none: no flow's inbound data is read.
        std::optional<std::uint16_t> answerGroup = 7047;
        int answerReceiveBuffer = 8 << 20;
        // Byte counts and closes of allowed flows that ask for reports, from connection tracking.
        bool reports = true;
        int reportReceiveBuffer = 8 << 20;
        double statisticsInterval = 10;
        // Closed TCP sockets' own byte counts; none: TCP payload is taken from packet counts.
        std::shared_ptr<SocketEnds> socketEnds;
        // A data segment waits no longer than this for the bytes that complete what it starts.
        double peekHold = 1;
        std::shared_ptr<FlowOwners> owners;  // none: flows carry no process
        // Decides outbound datagrams by socket rather than by connection tracking's state; needs
        // `owners`, which give each flow's socket. None: those that connection tracking calls new.
        std::shared_ptr<UndecidedSockets> undecidedSockets;
        // Answers at the connect or send the outbound flows whose verdict the filter marked
        // reusable, so they never reach the queue; none: every new flow goes to the queue.
        std::shared_ptr<VerdictCache> verdicts;
    };

    explicit KernelFlowSource(Configuration configuration);
    ~KernelFlowSource() override;

    // FlowSource
    void setDelegate(std::weak_ptr<Delegate> delegate) override;
    // Claims the network namespace (an error, and nothing touched, when another filter runs in
    // it), binds the queue (an error, and no rules left, when the kernel refuses any of its
    // settings), installs the rules (after removing any that a crashed run left) and starts
    // reading.
    void applySettings(Completion done) override;
    void stop() override;
    void setStance(const FlowStance& stance) override;
    std::optional<std::uint64_t> readerRounds() const override;
    std::optional<double> holdLimit() const override;
    void decisionsChanged(std::uint32_t generation) override;
    void namesLearned(std::span<const std::string> addresses) override;
    std::optional<CacheCounters> cacheCounters() const override;

    struct Counters {
        std::uint64_t lostPackets = 0;    // the kernel could not hand them over
        std::uint64_t droppedHeld = 0;    // follow-ups past the hold caps
        std::uint64_t expiredHolds = 0;   // paused flows released by the time limit
        std::uint64_t lostCopies = 0;     // times copies of inbound DNS packets were lost
        std::uint64_t lostReports = 0;    // times connection events were lost (and the table read)
        std::size_t reportedFlows = 0;    // flows waiting for their closing report
        std::uint64_t peekedFlows = 0;    // connections whose first outbound bytes were read
        std::uint64_t unreadPeeks = 0;    // of those, let go unread (hold limit, byte cap)
        std::uint64_t droppedPeeks = 0;   // dropped after reading
        std::uint64_t notAborted = 0;     // dropped ones whose local socket could not be aborted
        std::uint64_t answeredFlows = 0;  // flows the kernel answered from a verdict kept there
        std::uint64_t missedFlows = 0;    // outbound TCP and UDP flows that came here instead
        std::size_t keptVerdicts = 0;     // verdicts kept there now, at most
        std::uint64_t verdictMemory = 0;  // bytes the kernel counts them (and their reports) as taking
    };
    Counters counters() const;

private:
    struct State;
    class Flow;

    std::shared_ptr<State> state_;
};

}  // namespace tolva
