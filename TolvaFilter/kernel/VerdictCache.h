#pragma once

#include <atomic>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "StopSignal.h"
#include "attribution/RecordedProgram.h"
#include "foundation/UUID.h"
#include "kernel/ConnectRecords.h"
#include "kernel/FlowOwners.h"
#include "kernel/PacketTuple.h"
#include "net/IPAddress.h"

struct ring_buffer;

namespace tolva {

class UndecidedSockets;

// Verdicts the filter decided that the kernel answers by itself at the connect or the send, with
// the connect programs of ConnectRecords: for the flows of one program (its file and mount
// namespace) to one remote end, in this network namespace, while the filter's decisions stay in
// the generation the verdict was decided in. The filter fills it from its verdicts on flows
// without a name; a name learned for an address takes that address's verdicts out, since a name
// could change them, and a verdict decided before a name was learned anywhere is not kept. Every
// flow answered there is reported back (the match programs of UndecidedSockets write each to a
// ring, which a thread of its own empties in batches, woken by no single flow), so the filter
// still shows it; a flow that finds the ring full goes to the queue instead.
//
// Bounded by the kernel's map, whose oldest entries give way to new ones (a flow whose verdict
// gave way goes to the queue again); `memoryBytes` is the kernel's own count of its maps.
class VerdictCache {
public:
    // A flow the kernel answered: allowed, with both ends of its first packet, or refused at the
    // call, with the remote end only (the source address and port are zero).
    struct Answer {
        PacketTuple tuple;  // outbound
        bool allowed = false;
        std::optional<UUID> rule;
        std::optional<FlowOwner> owner;  // none when the kernel forgot the socket's process
        double at = 0;                   // when, in seconds of the steady clock
    };
    using Handler = std::function<void(std::vector<Answer> answers)>;
    // Milliseconds between two reads of what the kernel answered, unless the ring fills up; after
    // `quietReads` reads found nothing, the reader sleeps until the next answer wakes it.
    static constexpr int batchInterval = 100;
    static constexpr int defaultQuietReads = 50;

    // An error when the connect programs do not record programs (the verdicts would have no key)
    // or the ring cannot be read. Answers only flows of the calling thread's network namespace.
    static std::expected<std::shared_ptr<VerdictCache>, std::string> make(
        std::shared_ptr<const ConnectRecords> records, std::shared_ptr<const UndecidedSockets> sockets,
        int quietReads = defaultQuietReads);
    ~VerdictCache();

    VerdictCache(const VerdictCache&) = delete;
    VerdictCache& operator=(const VerdictCache&) = delete;

    // A mark taken before a decision reads the names of its flow's address.
    std::uint64_t stamp() const { return names_.load(); }
    // Answers the flows of `program` to the remote end of the outbound `tuple` (TCP or UDP) with
    // `allowed`, for `rule`, while the decisions stay in `generation`: unless a name was learned
    // since `stamp`.
    void remember(const RecordedProgram& program, const PacketTuple& tuple, bool allowed,
                  const std::optional<UUID>& rule, std::uint32_t generation, std::uint64_t stamp);
    // The filter's decisions are now of `generation` (0: answer nothing).
    void setGeneration(std::uint32_t generation);
    // Names were learned for these addresses.
    void namesLearned(std::span<const IPAddress> addresses);

    // Hands what the kernel answered to `handler`, on a thread of its own, until `stop`.
    void start(Handler handler);
    void stop();

    std::size_t entries() const;
    std::uint64_t memoryBytes() const;
    // Whether the reader sleeps until the next answer.
    bool sleeping() const;

private:
    VerdictCache(std::shared_ptr<const ConnectRecords> records, std::shared_ptr<const UndecidedSockets> sockets,
                 std::uint64_t netns, platform::StopSignal stop, int quietReads);
    void run();
    // One answer out of the ring, into the batch (reader thread).
    void taken(const void* data, std::size_t size);
    void forgetAll();
    // Sleeps until an answer comes (true), or the stop.
    bool sleepUntilAnswered(int events);

    using Key = ConnectRecords::VerdictKey;
    struct KeyHash {
        std::size_t operator()(const Key& key) const noexcept;
    };
    struct AddressHash {
        std::size_t operator()(const IPAddress& address) const noexcept;
    };

    const std::shared_ptr<const ConnectRecords> records_;
    const std::shared_ptr<const UndecidedSockets> sockets_;
    const std::uint64_t netns_;
    const int quietReads_;
    platform::StopSignal stop_;
    std::atomic<std::uint64_t> names_ = 0;  // names learned so far

    mutable std::mutex mutex_;  // guards the two below, and each change of the kernel's map
    // What the map holds (some of it may have given way), by address: everything kept is here,
    // so an address's verdicts can be taken out.
    std::unordered_map<IPAddress, std::unordered_set<Key, KeyHash>, AddressHash> byAddress_;
    std::size_t kept_ = 0;

    Handler handler_;
    ring_buffer* ring_ = nullptr;
    // While the reader runs: the ring's positions (read-only) and the flag that it sleeps, shared
    // with the kernel.
    void* positions_ = nullptr;
    std::uint32_t* sleeping_ = nullptr;
    std::vector<Answer> batch_;  // the reader's
    std::thread reader_;
};

}  // namespace tolva
