#include "kernel/KernelRules.h"

#include <fmt/format.h>

#include <array>
#include <string_view>
#include <vector>

#include "Command.h"

namespace tolva {
namespace {

using Family = PacketTuple::Family;

// Our chains, the built-in chain and table that jump into each, the interface option that
// names the loopback side, and what the chain does.
struct Chain {
    enum class Role { queue, refuse, remember };

    std::string_view table;
    std::string_view name;
    std::string_view builtIn;
    std::string_view loopback;
    Role role;
};

// The queue sits in mangle so that the verdict's mark is seen by the refusal in filter, which
// the kernel runs after it on the same hook; the connection mark is written last, on the way out.
constexpr std::array<Chain, 5> chains{{
    {"mangle", "TOLVA_OUT", "OUTPUT", "-o lo", Chain::Role::queue},
    {"mangle", "TOLVA_IN", "INPUT", "-i lo", Chain::Role::queue},
    {"mangle", "TOLVA_PEEK", "POSTROUTING", "-o lo", Chain::Role::remember},
    {"filter", "TOLVA_OUT_DENY", "OUTPUT", "-o lo", Chain::Role::refuse},
    {"filter", "TOLVA_IN_DENY", "INPUT", "-i lo", Chain::Role::refuse},
}};

std::string restoreTool(Family family) {
    return family == Family::ipv4 ? "/usr/sbin/iptables-nft-restore" : "/usr/sbin/ip6tables-nft-restore";
}

std::string tablesTool(Family family) {
    return family == Family::ipv4 ? "/usr/sbin/iptables-nft" : "/usr/sbin/ip6tables-nft";
}

std::string unreachable(Family family) {
    return family == Family::ipv4 ? "icmp-port-unreachable" : "icmp6-port-unreachable";
}

// A connection's first segment, whatever the connection tracker makes of it: a SYN from the ports
// of a connection that has just closed can be taken for that connection's (not NEW), and would
// pass undecided and unreported. A resent SYN comes back too, and is answered from memory.
constexpr std::string_view newTcp = "-p tcp --tcp-flags SYN,ACK,FIN,RST SYN";
constexpr std::string_view newUdp = "-p udp -m conntrack --ctstate NEW";
// UDP-Lite, by number: a system without /etc/protocols knows no name for it.
constexpr std::string_view udpLite = "-p 136";
constexpr std::string_view newUdpLite = "-p 136 -m conntrack --ctstate NEW";

// A ping: an echo request, which any user may send through a ping socket.
std::string echoRequest(Family family) {
    return family == Family::ipv4 ? "-p icmp --icmp-type echo-request" : "-p ipv6-icmp --icmpv6-type echo-request";
}

std::string newEcho(Family family) { return echoRequest(family) + " -m conntrack --ctstate NEW"; }

// What the kernel itself sends or wraps: group memberships, and the outer packets of tunnels and
// IPsec, whose inner flows are decided.
constexpr std::array<std::string_view, 6> carriers{"2", "4", "41", "47", "50", "51"};

// The new flows of every protocol that is not queued, which programs send through sockets of
// their own (SCTP, raw sockets where they are permitted): they follow the default action, and the
// kill switch refuses them all.
std::string otherProtocolRules(std::string_view chain, Family family) {
    std::string rules;
    for (std::string_view queued : {std::string_view("-p tcp"), std::string_view("-p udp"), udpLite}) {
        rules += fmt::format("-A {} {} -j RETURN\n", chain, queued);
    }
    rules += fmt::format("-A {} {} -j RETURN\n", chain, echoRequest(family));
    for (const auto protocol : carriers) rules += fmt::format("-A {} -p {} -j RETURN\n", chain, protocol);
    return rules + fmt::format("-A {} -m conntrack --ctstate NEW -m owner --socket-exists -j REJECT --reject-with {}\n",
                               chain, unreachable(family));
}

// A TCP segment that carries data, one byte or more: its IP length is more than its headers. (A
// first write can be as short as a DNS message's two-byte length.) A classic BPF program, since
// no match of byte offsets can subtract the headers: for IPv4 it compares the total length with
// the IP and TCP header lengths, for IPv6 the payload length with the TCP header's.
std::string_view carriesData(Family family) {
    return family == Family::ipv4
               ? "10,177 0 0 0,80 0 0 12,116 0 0 2,84 0 0 60,12 0 0 0,7 0 0 0,40 0 0 2,45 0 1 0,6 0 0 1,6 0 0 0"
               : "8,48 0 0 52,116 0 0 2,84 0 0 60,7 0 0 0,40 0 0 4,45 0 1 0,6 0 0 1,6 0 0 0";
}

// The SYN's verdict asks for reading with the peek bit, which the connection's mark keeps; a
// decided data segment without it (the reading's last verdict) clears it again. A resent SYN,
// answered from memory without the bit, leaves it alone.
std::string rememberRules(const Chain& chain, const MarkBits& marks) {
    const auto peek = marks.peek(), decided = marks.decided();
    return fmt::format(
        "-A {0} -m mark --mark {1:#x}/{1:#x} -j CONNMARK --set-xmark {1:#x}/{1:#x}\n"
        "-A {0} -p tcp ! --syn -m mark --mark {2:#x}/{3:#x} -m connmark --mark {1:#x}/{1:#x} "
        "-j CONNMARK --set-xmark 0x0/{1:#x}\n",
        chain.name, peek, decided, decided | peek);
}

std::string chainRules(const Chain& chain, Family family, const FlowStance& stance,
                       const KernelRules::Configuration& configuration, const UndecidedSockets::Pins* pins) {
    const auto& marks = configuration.marks;
    std::string rules = fmt::format("-A {} {} -j RETURN\n", chain.name, chain.loopback);
    if (chain.role == Chain::Role::remember) return marks.peek() ? rules + rememberRules(chain, marks) : rules;
    if (chain.name == "TOLVA_IN" && configuration.answerGroup) {
        // Each copy counted as it is made, when the match programs are there to count them.
        const auto counted = pins ? fmt::format(" -m bpf --object-pinned {}", pins->copyCounted) : std::string();
        for (std::string_view protocol : {"udp", "tcp"}) {
            rules += fmt::format("-A {} -p {} --sport 53{} -j NFLOG --nflog-group {}\n", chain.name, protocol, counted,
                                 *configuration.answerGroup);
        }
    }
    if (chain.role == Chain::Role::queue) {
        if (marks.peek() && chain.builtIn == "OUTPUT") {
            // Bypass: with no reader, a read connection goes on unread rather than stalling.
            rules += fmt::format(
                "-A {0} -p tcp -m connmark --mark {1:#x}/{1:#x} -m conntrack --ctstate ESTABLISHED "
                "-m bpf --bytecode \"{2}\" -j NFQUEUE --queue-num {3} --queue-bypass\n",
                chain.name, marks.peek(), carriesData(family), configuration.peekQueueNumber);
        }
        const auto target = fmt::format("NFQUEUE --queue-num {}{}", configuration.queueNumber,
                                        stance.releasesUnanswered() ? " --queue-bypass" : "");
        if (pins && chain.builtIn == "OUTPUT") {
            // A connect decided at the call, from a verdict decided before, passes (and is
            // reported by the match program); any other goes to the queue.
            rules += fmt::format("-A {} {} -m bpf --object-pinned {} -j {}\n", chain.name, newTcp, pins->newOrOrphan,
                                 target);
        } else {
            rules += fmt::format("-A {} {} -j {}\n", chain.name, newTcp, target);
        }
        rules += fmt::format("-A {} {} -j {}\n", chain.name, newUdpLite, target);
        if (chain.builtIn == "OUTPUT") rules += fmt::format("-A {} {} -j {}\n", chain.name, newEcho(family), target);
        if (pins && chain.builtIn == "OUTPUT") {
            // A datagram goes to the queue until its socket was decided for its remote end, new
            // or not: a new socket can reuse the ports of an entry that is still alive.
            rules += fmt::format("-A {} {} -m bpf --object-pinned {} -j {}\n", chain.name, newUdp, pins->newOrOrphan,
                                 target);
            rules += fmt::format("-A {} -p udp -m conntrack ! --ctstate NEW -m bpf --object-pinned {} -j {}\n",
                                 chain.name, pins->established, target);
        } else {
            rules += fmt::format("-A {} {} -j {}\n", chain.name, newUdp, target);
        }
        return rules;
    }
    const auto denied = fmt::format("-m mark --mark {0:#x}/{0:#x}", marks.deny());
    rules += fmt::format("-A {} -p tcp {} -j REJECT --reject-with tcp-reset\n", chain.name, denied);
    rules += fmt::format("-A {} {} -j REJECT --reject-with {}\n", chain.name, denied, unreachable(family));
    const bool outbound = chain.builtIn == "OUTPUT";
    if (stance.killSwitch) {
        // Flows that reach here undecided passed the queue without the daemon (the bypass).
        const auto undecided = fmt::format("-m mark ! --mark {0:#x}/{0:#x}", marks.decided());
        rules += fmt::format("-A {} {} {} -j REJECT --reject-with tcp-reset\n", chain.name, newTcp, undecided);
        std::vector<std::string> datagrams{std::string(newUdp), std::string(newUdpLite)};
        if (outbound) datagrams.push_back(newEcho(family));
        for (const auto& flows : datagrams) {
            rules += fmt::format("-A {} {} {} -j REJECT --reject-with {}\n", chain.name, flows, undecided,
                                 unreachable(family));
        }
    }
    if (outbound && (stance.killSwitch || !stance.defaultAllow)) rules += otherProtocolRules(chain.name, family);
    return rules;
}

}  // namespace

KernelRules::KernelRules(Configuration configuration) : configuration_(configuration) {}

std::string KernelRules::restoreScript(Family family, const FlowStance& stance, bool jumps,
                                       const UndecidedSockets::Pins* pins) const {
    std::string script;
    for (std::string_view table : {"mangle", "filter"}) {
        script += fmt::format("*{}\n", table);
        for (const auto& chain : chains) {
            if (chain.table == table) script += fmt::format(":{} - [0:0]\n", chain.name);
        }
        for (const auto& chain : chains) {
            if (chain.table != table) continue;
            if (jumps) script += fmt::format("-I {} 1 -j {}\n", chain.builtIn, chain.name);
            script += chainRules(chain, family, stance, configuration_, pins);
        }
        script += "COMMIT\n";
    }
    return script;
}

std::expected<void, std::string> KernelRules::install(const FlowStance& stance) {
    remove();
    auto installed = restore(stance, true);
    if (!installed) remove();
    return installed;
}

std::expected<void, std::string> KernelRules::update(const FlowStance& stance) { return restore(stance, false); }

std::expected<void, std::string> KernelRules::restore(const FlowStance& stance, bool jumps) {
    if (!configuration_.undecidedSockets) return restoreWith(stance, jumps, nullptr);
    return configuration_.undecidedSockets->whilePinned(
        [&](const UndecidedSockets::Pins& pins) { return restoreWith(stance, jumps, &pins); });
}

std::expected<void, std::string> KernelRules::restoreWith(const FlowStance& stance, bool jumps,
                                                          const UndecidedSockets::Pins* pins) {
    for (const auto family : {Family::ipv4, Family::ipv6}) {
        const auto script = restoreScript(family, stance, jumps, pins);
        auto result = platform::runCommand({restoreTool(family), "--noflush"}, {.input = script});
        if (!result) return std::unexpected(fmt::format("{}: {}", restoreTool(family), result.error().message()));
        if (result->status != 0) {
            return std::unexpected(
                fmt::format("{} failed ({}): {}", restoreTool(family), result->status, result->output));
        }
    }
    return {};
}

void KernelRules::remove() {
    for (const auto family : {Family::ipv4, Family::ipv6}) {
        const auto tool = tablesTool(family);
        for (const auto& chain : chains) {
            const std::string table(chain.table), name(chain.name), builtIn(chain.builtIn);
            // A crash between two installs can leave more than one jump: delete until none is left.
            for (int jumps = 0; jumps < 16; ++jumps) {
                auto deleted = platform::runCommand({tool, "-w", "-t", table, "-D", builtIn, "-j", name});
                if (!deleted || deleted->status != 0) break;
            }
            platform::runCommand({tool, "-w", "-t", table, "-F", name});
            platform::runCommand({tool, "-w", "-t", table, "-X", name});
        }
    }
}

}  // namespace tolva
