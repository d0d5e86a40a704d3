#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>

#include "kernel/MarkBits.h"
#include "kernel/PacketTuple.h"
#include "kernel/UndecidedSockets.h"
#include "source/FlowSource.h"

namespace tolva {

// The netfilter rules of the filter, in chains of its own for IPv4 and IPv6, written through
// iptables-nft: new TCP connections and UDP and UDP-Lite flows, outbound and inbound, and
// outbound pings (ICMP echo requests) go to the decision queue (loopback passes), and packets
// that a verdict marked "deny" are refused at once with a TCP reset or an ICMP port-unreachable.
// New outbound flows of the other protocols that programs send are not queued: they follow the
// default action. Without the daemon the rules keep the user's stance: the queue lets flows pass
// (bypass) only under the default action allow, and the kill switch refuses every new flow the
// daemon did not answer, and every one of another protocol. Connections whose verdict asked to
// read their first outbound bytes keep a connection mark, and their segments with data go to a
// second queue until the reading ends. The rules act in the network namespace of the calling
// thread.
class KernelRules {
public:
    struct Configuration {
        std::uint16_t queueNumber = 0;
        std::uint16_t peekQueueNumber = 1;  // data segments of connections being read
        MarkBits marks = *MarkBits::fromMask(MarkBits::defaultMask);
        // The log group that gets a copy of every inbound DNS packet (UDP and TCP from port 53),
        // so names are read before the program that asked connects; none: no copies.
        std::optional<std::uint16_t> answerGroup;
        // Outbound datagrams go to the queue by their socket rather than by connection tracking's
        // state (UndecidedSockets); none: those that connection tracking calls new.
        std::shared_ptr<const UndecidedSockets> undecidedSockets;
    };

    explicit KernelRules(Configuration configuration);

    // The copies of DNS answers from the next install or update on.
    void copyAnswersTo(std::optional<std::uint16_t> group) { configuration_.answerGroup = group; }

    // Removes what an earlier run left (after a crash), then installs every rule of both
    // families. On failure nothing of ours is left and the error says what the tool answered.
    std::expected<void, std::string> install(const FlowStance& stance);
    // Replaces the chains' contents at once for a new stance (each family in one transaction).
    std::expected<void, std::string> update(const FlowStance& stance);
    // Removes every rule and chain of ours; whatever is already gone is no error.
    void remove();

    // The iptables-restore text for one family: our chains and their rules, and (when `jumps`)
    // the jumps from the built-in chains into them; datagrams matched by socket where the match
    // programs are pinned at `pins`.
    std::string restoreScript(PacketTuple::Family family, const FlowStance& stance, bool jumps,
                              const UndecidedSockets::Pins* pins = nullptr) const;

private:
    std::expected<void, std::string> restore(const FlowStance& stance, bool jumps);
    std::expected<void, std::string> restoreWith(const FlowStance& stance, bool jumps,
                                                 const UndecidedSockets::Pins* pins);

    Configuration configuration_;
};

}  // namespace tolva
