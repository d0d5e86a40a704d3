/*
 * Follows watched connections in the kernel's connection table and reports how many payload bytes
 * they carried, at intervals while they are open and once when they close. `watch` puts a flow in
 * `watched_`, shared under `mutex_` with one reader thread, which does the rest. The reader takes
 * closing events from one netlink socket and asks the table over a second one, and its periodic
 * sweep also finds flows that closed without an event. A closed flow leaves `watched_` and is
 * reported at once, or, for TCP with socket counts in use, waits in `closing_`, which the reader
 * uses without a lock. Reports go out with `mutex_` released.
 */
#include "kernel/ConnectionReports.h"

#include "kernel/NetfilterSocket.h"
#include "kernel/SocketEnds.h"

#include <arpa/inet.h>
#include <libmnl/libmnl.h>
#include <libnetfilter_conntrack/libnetfilter_conntrack.h>
#include <linux/filter.h>
#include <linux/netfilter/nf_conntrack_tcp.h>
#include <linux/netfilter/nfnetlink.h>
#include <linux/netfilter/nfnetlink_conntrack.h>
#include <poll.h>
#include <spdlog/spdlog.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <fstream>

#include <fmt/format.h>

#include "Log.h"

namespace tolva {
namespace {

constexpr std::uint8_t tcpProtocol = 6;
// Headers of TCP packets counted off their payload. For a closed flow without its socket's count,
// the usual headers of Linux peers: 20 bytes and 12 of timestamps, and 8 more of options on the
// handshake's packet. For an open one, a little more than most, so that a count never runs
// ahead of the flow's final one.
constexpr std::uint64_t usualTCPHeader = 32;
constexpr std::uint64_t handshakeOptions = 8;
constexpr std::uint64_t largeTCPHeader = 40;
// How long the reader sleeps at most while closed flows wait for their sockets' counts.
constexpr double closingPoll = 0.02;
constexpr const char* accountingSwitch = "/proc/sys/net/netfilter/nf_conntrack_acct";

std::string errnoText(int error) { return std::strerror(error); }

// The times kept here (`since`, `until`, `nextSweep`) are on this clock, so setting the wall clock
// neither hastens nor delays a sweep or a deadline.
double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Seconds of the steady clock, which is the kernel's monotonic clock, in its nanoseconds.
std::chrono::nanoseconds monotonic(double seconds) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(seconds));
}

// Frees the entry on every way out of a scope. Keep it in place: a copy would destroy the same
// entry twice.
struct Conntrack {
    nf_conntrack* ct = nfct_new();
    ~Conntrack() { nfct_destroy(ct); }
};

bool isPing(std::uint8_t protocol) { return protocol == IPPROTO_ICMP || protocol == IPPROTO_ICMPV6; }

// An echo request has type 8 in ICMP and 128 in ICMPv6.
std::uint8_t echoRequest(std::uint8_t protocol) { return protocol == IPPROTO_ICMP ? 8 : 128; }

// Builds the key under which a flow is watched, so it must come out equal to the tuple given to
// `watch`: addresses as the raw bytes of the table, ports turned to host byte order. Nothing is
// returned for protocols without ports, other than pings, and callers then pass over the entry.
std::optional<PacketTuple> originalTuple(const nf_conntrack* ct) {
    PacketTuple tuple;
    const auto family = nfct_get_attr_u8(ct, ATTR_ORIG_L3PROTO);
    tuple.protocol = nfct_get_attr_u8(ct, ATTR_ORIG_L4PROTO);
    const bool ping = isPing(tuple.protocol);
    // A ping's key holds its identifier but not its ICMP type, so entries begun by another type
    // are kept out here, where they could otherwise pass for a ping with the same identifier.
    if (ping && nfct_get_attr_u8(ct, ATTR_ICMP_TYPE) != echoRequest(tuple.protocol)) return std::nullopt;
    if (!ping && tuple.protocol != IPPROTO_TCP && tuple.protocol != IPPROTO_UDP && tuple.protocol != IPPROTO_UDPLITE) {
        return std::nullopt;
    }
    if (family == AF_INET) {
        tuple.family = PacketTuple::Family::ipv4;
        std::memcpy(tuple.source.data(), nfct_get_attr(ct, ATTR_ORIG_IPV4_SRC), 4);
        std::memcpy(tuple.destination.data(), nfct_get_attr(ct, ATTR_ORIG_IPV4_DST), 4);
    } else if (family == AF_INET6) {
        tuple.family = PacketTuple::Family::ipv6;
        std::memcpy(tuple.source.data(), nfct_get_attr(ct, ATTR_ORIG_IPV6_SRC), 16);
        std::memcpy(tuple.destination.data(), nfct_get_attr(ct, ATTR_ORIG_IPV6_DST), 16);
    } else {
        return std::nullopt;
    }
    if (ping) {
        // As a queued echo request names it: its identifier as the source port.
        tuple.sourcePort = ntohs(nfct_get_attr_u16(ct, ATTR_ICMP_ID));
        return tuple;
    }
    tuple.sourcePort = ntohs(nfct_get_attr_u16(ct, ATTR_ORIG_PORT_SRC));
    tuple.destinationPort = ntohs(nfct_get_attr_u16(ct, ATTR_ORIG_PORT_DST));
    return tuple;
}

// Counters that the message lacks keep the default of `Entry`, so callers merge the result with
// `keepLargest` and do not overwrite what was seen before. The library's test gives a negative
// number on failure, hence the comparisons with 0.
ConnectionReports::Entry entryOf(const nf_conntrack* ct) {
    ConnectionReports::Entry entry;
    if (nfct_attr_is_set(ct, ATTR_ORIG_COUNTER_BYTES) > 0) {
        entry.originalBytes = nfct_get_attr_u64(ct, ATTR_ORIG_COUNTER_BYTES);
    }
    if (nfct_attr_is_set(ct, ATTR_REPL_COUNTER_BYTES) > 0) {
        entry.replyBytes = nfct_get_attr_u64(ct, ATTR_REPL_COUNTER_BYTES);
    }
    if (nfct_attr_is_set(ct, ATTR_ORIG_COUNTER_PACKETS) > 0) {
        entry.originalPackets = nfct_get_attr_u64(ct, ATTR_ORIG_COUNTER_PACKETS);
    }
    if (nfct_attr_is_set(ct, ATTR_REPL_COUNTER_PACKETS) > 0) {
        entry.replyPackets = nfct_get_attr_u64(ct, ATTR_REPL_COUNTER_PACKETS);
    }
    // Only TCP has a state that tells the end before the entry goes. Flows of other protocols are
    // closed by their destroy event, or by a sweep that no longer finds them.
    if (nfct_get_attr_u8(ct, ATTR_ORIG_L4PROTO) == tcpProtocol && nfct_attr_is_set(ct, ATTR_TCP_STATE) > 0) {
        const auto state = nfct_get_attr_u8(ct, ATTR_TCP_STATE);
        entry.ended = state == TCP_CONNTRACK_TIME_WAIT || state == TCP_CONNTRACK_CLOSE;
    }
    return entry;
}

// Writes the start of a table request into the caller's buffer and returns a pointer into it, so
// the buffer must outlive the request. The type carries the subsystem in its high byte and the
// message kind in its low one. With NLM_F_DUMP it asks for the whole table; with NLM_F_ACK the
// caller adds the tuple of one entry.
nlmsghdr* putRequest(char* buffer, std::uint16_t flags, std::uint8_t family, std::uint32_t sequence) {
    nlmsghdr* message = mnl_nlmsg_put_header(buffer);
    message->nlmsg_type = (NFNL_SUBSYS_CTNETLINK << 8) | IPCTNL_MSG_CT_GET;
    message->nlmsg_flags = NLM_F_REQUEST | flags;
    message->nlmsg_seq = sequence;
    auto* header = static_cast<nfgenmsg*>(mnl_nlmsg_put_extra_header(message, sizeof(nfgenmsg)));
    header->nfgen_family = family;
    header->version = NFNETLINK_V0;
    header->res_id = 0;
    return message;
}

// Lets through only the events a report acts on: destroys, and TCP updates into TIME_WAIT or
// CLOSE. Every other state change of every connection (four or five per connect) would otherwise
// wake the reader for nothing, on the path of the packet that caused it.
bool keepOnlyClosingEvents(int fd) {
    // The message kind is the low byte of nlmsg_type (the subsystem is the high one).
    constexpr std::uint32_t kindOffset =
        offsetof(nlmsghdr, nlmsg_type) + (std::endian::native == std::endian::little ? 0 : 1);
    // The attributes follow the two headers: 16 bytes and 4, so the first starts at byte 20.
    constexpr std::uint32_t firstAttribute = NLMSG_ALIGN(sizeof(nlmsghdr)) + NLMSG_ALIGN(sizeof(nfgenmsg));
    constexpr std::uint32_t findAttribute = SKF_AD_OFF + SKF_AD_NLATTR;  // A = offset of type X from offset A
    // Searches inside the attribute at offset A. Both searches leave 0 in A when nothing is found,
    // and the program then jumps to the return of 0, which drops the message. Counting
    // instructions from 0, the first such test is number 5 and skips 10, landing on 16, the
    // dropping return; a destroy is seen at number 1 and skips 15, landing on 17, which keeps the
    // whole message. Adding or removing an instruction means counting these jumps again.
    constexpr std::uint32_t findNested = SKF_AD_OFF + SKF_AD_NLATTR_NEST;
    // Jump offsets count the instructions skipped, so the two returns close the program.
    std::array<sock_filter, 18> program{{
        BPF_STMT(BPF_LD | BPF_B | BPF_ABS, kindOffset),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, IPCTNL_MSG_CT_DELETE, 15, 0),
        BPF_STMT(BPF_LD | BPF_IMM, firstAttribute),
        BPF_STMT(BPF_LDX | BPF_IMM, CTA_PROTOINFO),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, findAttribute),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, 0, 10, 0),
        BPF_STMT(BPF_LDX | BPF_IMM, CTA_PROTOINFO_TCP),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, findNested),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, 0, 7, 0),
        BPF_STMT(BPF_LDX | BPF_IMM, CTA_PROTOINFO_TCP_STATE),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, findNested),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, 0, 4, 0),
        BPF_STMT(BPF_MISC | BPF_TAX, 0),
        BPF_STMT(BPF_LD | BPF_B | BPF_IND, sizeof(nlattr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, TCP_CONNTRACK_TIME_WAIT, 2, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, TCP_CONNTRACK_CLOSE, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, 0),
        BPF_STMT(BPF_RET | BPF_K, 0xFFFF'FFFF),
    }};
    // The kernel copies the program when it is attached, so the local array may go afterwards.
    const sock_fprog filter{.len = program.size(), .filter = program.data()};
    return setsockopt(fd, SOL_SOCKET, SO_ATTACH_FILTER, &filter, sizeof filter) == 0;
}

}  // namespace

// Takes the larger of each counter by itself, so a message without counters, or an older reading,
// cannot lower what was already seen. `ended` is not merged; callers look at it in the new entry.
void ConnectionReports::Entry::keepLargest(const Entry& other) {
    originalBytes = std::max(originalBytes, other.originalBytes);
    replyBytes = std::max(replyBytes, other.replyBytes);
    originalPackets = std::max(originalPackets, other.originalPackets);
    replyPackets = std::max(replyPackets, other.replyPackets);
}

// Estimates payload by taking off headers for each packet: the IP header, then 8 bytes for UDP or
// ping, or the TCP sizes above. For 10 IPv4 packets of 1000 bytes in all, UDP gives 1000 - 10 * 28
// = 720. Closed TCP gives 1000 - (10 * 52 + 8) = 472, and open TCP the lower 1000 - 10 * 60 = 400.
std::uint64_t ConnectionReports::payload(std::uint64_t bytes, std::uint64_t packets, const PacketTuple& original,
                                         bool open) {
    if (packets == 0) return 0;
    const std::uint64_t ip = original.family == PacketTuple::Family::ipv4 ? 20 : 40;
    std::uint64_t headers = packets * (ip + 8);
    if (original.protocol == tcpProtocol) {
        headers = open ? packets * (ip + largeTCPHeader) : packets * (ip + usualTCPHeader) + handshakeOptions;
    }
    // The headers are a guess and may exceed the bytes counted, as with many bare acknowledgements
    // in an open flow. The unsigned subtraction would then wrap to a huge count, so the result
    // stops at 0.
    return bytes > headers ? bytes - headers : 0;
}

// Acquires all that can fail before the reader thread exists. Each failure closes the sockets
// opened so far, since no object owns them yet.
std::expected<std::unique_ptr<ConnectionReports>, std::string> ConnectionReports::start(const Options& options,
                                                                                        FilterLookup filter) {
    // Entries made from now on count their bytes; the switch belongs to this network namespace.
    if (std::ofstream accounting(accountingSwitch); !(accounting << "1\n" << std::flush)) {
        return std::unexpected(fmt::format("cannot turn on byte accounting ({})", accountingSwitch));
    }
    // New connections are not subscribed to: flows become known through `watch`, and only their
    // end matters here.
    auto events =
        openNetfilterSocket(NF_NETLINK_CONNTRACK_UPDATE | NF_NETLINK_CONNTRACK_DESTROY, options.receiveBuffer);
    if (!events) return std::unexpected(events.error());
    if (!keepOnlyClosingEvents(mnl_socket_get_fd(*events))) {
        // Still correct, only dearer: every event is read and most are passed over.
        platform::logger("source")->warn("connection events are not filtered in the kernel: {}", errnoText(errno));
    }
    // Queries need their own socket. On the first one, replies would mix with events, and its
    // filter can drop the reply for a connection that is still open.
    auto queries = openNetfilterSocket(0, 0);
    if (!queries) {
        mnl_socket_close(*events);
        return std::unexpected(queries.error());
    }
    auto stop = platform::StopSignal::make();
    if (!stop) {
        mnl_socket_close(*events);
        mnl_socket_close(*queries);
        return std::unexpected("cannot make an event descriptor: " + stop.error().message());
    }
    // From here the object owns both sockets, and its destructor closes them.
    return std::unique_ptr<ConnectionReports>(
        new ConnectionReports(options, std::move(filter), *events, *queries, std::move(*stop)));
}

// The thread starts inside the initialiser list and runs at once. Members are initialised in the
// order of their declaration, so `reader_` must stay declared after everything `run` uses.
ConnectionReports::ConnectionReports(Options options, FilterLookup filter, mnl_socket* events, mnl_socket* queries,
                                     platform::StopSignal stop)
    : options_(options),
      filter_(std::move(filter)),
      events_(events),
      queries_(queries),
      stop_(std::move(stop)),
      log_(platform::logger("source")),
      reader_([this] { run(); }) {}

// The signal wakes the reader from its poll, and the join must come before the closes because the
// reader uses both sockets until it returns. Flows still watched or waiting in `closing_` get no
// closing report.
ConnectionReports::~ConnectionReports() {
    stop_.raise();
    reader_.join();
    mnl_socket_close(events_);
    mnl_socket_close(queries_);
}

// Starts following a flow, from any thread. Watching a tuple again replaces its record, and the
// counts seen so far start anew. `since` may lie in the past, for a flow that began before this
// call.
void ConnectionReports::watch(const PacketTuple& original, std::shared_ptr<SourceFlow> flow, bool outbound,
                              bool statistics, std::optional<double> since) {
    std::lock_guard lock(mutex_);
    // A tuple already present needs no room, so replacing it pushes nothing out. Otherwise the
    // flow with the earliest `since` is dropped without a report, found by walking the whole map.
    // This relies on a capacity of at least 1.
    if (watched_.size() >= options_.capacity && !watched_.contains(original)) {
        const auto oldest = std::ranges::min_element(
            watched_, [](const auto& left, const auto& right) { return left.second.since < right.second.since; });
        watched_.erase(oldest);
    }
    // A `since` in the future is cut to the present; it would otherwise lengthen the grace that a
    // sweep gives to flows missing from the table.
    watched_.insert_or_assign(original, Watched{.flow = std::move(flow),
                                                .outbound = outbound,
                                                .statistics = statistics,
                                                .since = since ? std::min(*since, steadySeconds()) : steadySeconds()});
}

// Closed flows that wait in `closing_` are no longer counted.
std::size_t ConnectionReports::watched() const {
    std::lock_guard lock(mutex_);
    return watched_.size();
}

// The reader's loop: wait, drain the events, read the table again if some were lost or the
// interval is over, then settle closed flows. Settling comes last, so flows closed earlier in the
// same round get their first try without another wait.
void ConnectionReports::run() {
    std::array<pollfd, 2> ready{{{mnl_socket_get_fd(events_), POLLIN, 0}, stop_.pollEntry()}};
    std::vector<char> buffer(1 << 16);
    double nextSweep = steadySeconds() + options_.statisticsInterval;
    while (!stop_.raised()) {
        double wait = std::max(0.0, nextSweep - steadySeconds());
        if (!closing_.empty()) wait = std::min(wait, closingPoll);
        // The conversion to whole milliseconds cuts off the fraction, so 1 is added: a wait of 0.4
        // ms would otherwise become 0 and spin until the time came. While flows are closing, the
        // wait is thus about 21 ms at most.
        if (::poll(ready.data(), ready.size(), static_cast<int>(wait * 1000) + 1) < 0 && errno != EINTR) {
            log_->critical("cannot wait for connection events: {}", errnoText(errno));
            return;
        }
        bool lost = false;
        // `revents` does not change inside the loop, which ends when a read finds nothing more.
        // POLLERR counts too, because an overrun of the receive buffer is signalled as an error on
        // the socket.
        while (ready[0].revents & (POLLIN | POLLERR)) {
            const ssize_t got = ::recv(mnl_socket_get_fd(events_), buffer.data(), buffer.size(), MSG_DONTWAIT);
            if (got < 0) {
                // The kernel dropped events for want of room. The error is reported once and the
                // messages already queued can still be read, so draining goes on and the loss is
                // dealt with after it.
                if (errno == ENOBUFS) {
                    lost = true;
                    continue;
                }
                break;  // EAGAIN: all read
            }
            // Zero for sequence and port turns off the library's checks of them, as events answer
            // no request of ours.
            mnl_cb_run(
                buffer.data(), static_cast<std::size_t>(got), 0, 0,
                [](const nlmsghdr* message, void* self) {
                    static_cast<ConnectionReports*>(self)->onEvent(message);
                    return MNL_CB_OK;
                },
                this);
        }
        // A lost event may have been the end of a watched flow, which the table shows by the
        // entry's state or absence. Statistics are left to the regular sweep, so losses do not
        // make them more frequent.
        if (lost) {
            ++lostEvents_;
            log_->warn("connection events were lost ({} times so far): reading the table again", lostEvents_.load());
            sweep(false);
        }
        if (steadySeconds() >= nextSweep) {
            sweep(true);
            // Counted from the end of the sweep, so a slow one is not followed by another at once.
            nextSweep = steadySeconds() + options_.statisticsInterval;
        }
        if (!closing_.empty()) {
            std::vector<FlowReport> reports;
            settleClosing(reports);
            deliver(reports);
        }
    }
}

// Handles one event on the reader thread: finds the watched flow, takes its last counts, removes
// it and passes it to `close`. Flows that nobody watches are left before the table is asked, which
// saves a query for each of them.
void ConnectionReports::onEvent(const nlmsghdr* message) {
    Conntrack parsed;
    if (nfct_nlmsg_parse(message, parsed.ct) < 0) return;
    const auto tuple = originalTuple(parsed.ct);
    if (!tuple) return;
    const bool destroyed = (message->nlmsg_type & 0xFF) == IPCTNL_MSG_CT_DELETE;
    auto entry = entryOf(parsed.ct);
    {
        std::lock_guard lock(mutex_);
        if (!watched_.contains(*tuple)) return;
    }
    if (!destroyed) {
        if (!entry.ended) return;
        // Update events carry no counters: read them now that both ends are done.
        if (auto read = get(*tuple)) entry = *read;
    }
    std::optional<Watched> closed;
    {
        std::lock_guard lock(mutex_);
        // Looked up again because the lock was released in between, and `watch` may have pushed
        // the flow out for a newer one.
        const auto found = watched_.find(*tuple);
        if (found == watched_.end()) return;
        found->second.last.keepLargest(entry);
        closed = std::move(found->second);
        watched_.erase(found);
    }
    // The flow is out of the map and the lock is released, so the filter may call `watch` from its
    // handler without blocking on `mutex_`.
    std::vector<FlowReport> reports;
    close(*tuple, std::move(*closed), reports);
    deliver(reports);
}

// Compares the watched flows with the whole table. Flows that ended or vanished are closed; the
// others give a statistics report if `statistics` is set and they asked for it. If the table
// cannot be read, nothing changes and the flows stay watched for a later sweep.
void ConnectionReports::sweep(bool statistics) {
    auto table = dump();
    if (!table) {
        log_->error("cannot read the connection table: {}", table.error());
        return;
    }
    const double now = steadySeconds();
    std::vector<FlowReport> reports;
    std::vector<std::pair<PacketTuple, Watched>> closed;
    {
        std::lock_guard lock(mutex_);
        for (auto watched = watched_.begin(); watched != watched_.end();) {
            auto& flow = watched->second;
            const auto entry = table->find(watched->first);
            if (entry == table->end()) {
                // The table was read before the lock was taken, so a flow added in between is
                // missing from it though still open. Absence means closed only once the flow is
                // older than the grace.
                if (now - flow.since < options_.grace) {
                    ++watched;
                    continue;
                }
                // The kernel forgot it while we were not listening: it closed with what we saw last.
                closed.emplace_back(watched->first, std::move(flow));
                watched = watched_.erase(watched);
                continue;
            }
            // Merged before any report is made, so both the statistics and the final estimate use
            // the newest counts.
            flow.last.keepLargest(entry->second);
            if (entry->second.ended) {
                closed.emplace_back(watched->first, std::move(flow));
                watched = watched_.erase(watched);
                continue;
            }
            if (statistics && flow.statistics) {
                reports.push_back(reportOf(watched->first, flow, FlowReport::Event::statistics));
            }
            ++watched;
        }
    }
    for (auto& [original, flow] : closed) close(original, std::move(flow), reports);
    deliver(reports);
}

// TCP flows wait for their socket's own count when such counts are in use; others are reported
// from the table's counters at once. Called by the reader without `mutex_`.
void ConnectionReports::close(const PacketTuple& original, Watched watched, std::vector<FlowReport>& reports) {
    if (original.protocol == tcpProtocol && options_.socketEnds) {
        // Settled by the reader before it waits again.
        closing_.push_back({original, std::move(watched), steadySeconds() + options_.socketEndWait});
        return;
    }
    reports.push_back(reportOf(original, watched, FlowReport::Event::flowClosed));
}

// Tries each waiting flow once per round. The socket's count is asked for before the deadline is
// checked, so one that arrives by the last round is still preferred to the estimate. Returning
// true removes the flow together with its one report, so it is never reported twice.
void ConnectionReports::settleClosing(std::vector<FlowReport>& reports) {
    const double now = steadySeconds();
    std::erase_if(closing_, [&](Closing& waiting) {
        if (const auto counted = options_.socketEnds->take(waiting.original, waiting.watched.outbound,
                                                           monotonic(waiting.watched.since))) {
            // These are the socket's own received and sent bytes, so no headers are taken off and
            // the direction needs no swapping, unlike in `reportOf`.
            reports.push_back({.flow = waiting.watched.flow,
                               .event = FlowReport::Event::flowClosed,
                               .bytesInboundCount = counted->received,
                               .bytesOutboundCount = counted->sent});
            return true;
        }
        if (now < waiting.until) return false;
        // Its socket closed before the program was there to count it.
        reports.push_back(reportOf(waiting.original, waiting.watched, FlowReport::Event::flowClosed));
        return true;
    });
}

// The table counts by who began the connection, the report by this machine's side. With 400
// payload bytes in the original direction and 900 in the reply, an outbound flow reports 400 out
// and 900 in, and an inbound one 900 out and 400 in.
FlowReport ConnectionReports::reportOf(const PacketTuple& original, const Watched& watched,
                                       FlowReport::Event event) const {
    const auto& counts = watched.last;
    const bool open = event == FlowReport::Event::statistics;
    const auto originalPayload = payload(counts.originalBytes, counts.originalPackets, original, open);
    const auto replyPayload = payload(counts.replyBytes, counts.replyPackets, original, open);
    return {.flow = watched.flow,
            .event = event,
            .bytesInboundCount = watched.outbound ? replyPayload : originalPayload,
            .bytesOutboundCount = watched.outbound ? originalPayload : replyPayload};
}

// Runs the filter's handler on the reader thread, so a slow handler delays the reading of events.
// The filter is looked up for each batch and held until the batch is done; without one, the
// reports are dropped.
void ConnectionReports::deliver(const std::vector<FlowReport>& reports) {
    if (reports.empty()) return;
    const auto filter = filter_();
    if (!filter) return;
    for (const auto& report : reports) filter->handleReport(report);
}

// Reads the connections of both address families, keyed as `watched_` is.
std::expected<ConnectionReports::Table, std::string> ConnectionReports::dump() {
    std::vector<char> buffer(MNL_SOCKET_BUFFER_SIZE);
    Table table;
    auto done = query(putRequest(buffer.data(), NLM_F_DUMP, AF_UNSPEC, sequence_++), [&](const nlmsghdr* message) {
        Conntrack parsed;
        if (nfct_nlmsg_parse(message, parsed.ct) < 0) return;
        if (const auto tuple = originalTuple(parsed.ct)) table[*tuple] = entryOf(parsed.ct);
    });
    // A table read in part is thrown away: a sweep would take the flows missing from it for
    // closed.
    if (!done) return std::unexpected(done.error());
    return table;
}

// Asks for one connection by its original tuple, the reverse of `originalTuple`: ports go back to
// network byte order, and a ping is named by type, code 0 and identifier. Empty when the kernel
// has no such entry or the query fails.
std::optional<ConnectionReports::Entry> ConnectionReports::get(const PacketTuple& original) {
    Conntrack wanted;
    const bool v4 = original.family == PacketTuple::Family::ipv4;
    nfct_set_attr_u8(wanted.ct, ATTR_ORIG_L3PROTO, v4 ? AF_INET : AF_INET6);
    nfct_set_attr(wanted.ct, v4 ? ATTR_ORIG_IPV4_SRC : ATTR_ORIG_IPV6_SRC, original.source.data());
    nfct_set_attr(wanted.ct, v4 ? ATTR_ORIG_IPV4_DST : ATTR_ORIG_IPV6_DST, original.destination.data());
    nfct_set_attr_u8(wanted.ct, ATTR_ORIG_L4PROTO, original.protocol);
    if (isPing(original.protocol)) {
        nfct_set_attr_u8(wanted.ct, ATTR_ICMP_TYPE, echoRequest(original.protocol));
        nfct_set_attr_u8(wanted.ct, ATTR_ICMP_CODE, 0);
        nfct_set_attr_u16(wanted.ct, ATTR_ICMP_ID, htons(original.sourcePort));
    } else {
        nfct_set_attr_u16(wanted.ct, ATTR_ORIG_PORT_SRC, htons(original.sourcePort));
        nfct_set_attr_u16(wanted.ct, ATTR_ORIG_PORT_DST, htons(original.destinationPort));
    }
    std::vector<char> buffer(MNL_SOCKET_BUFFER_SIZE);
    // The acknowledgement ends the exchange. A single entry does not mark itself as the last
    // message, so without it `query` would go on waiting after the reply.
    auto* request = putRequest(buffer.data(), NLM_F_ACK, v4 ? AF_INET : AF_INET6, sequence_++);
    nfct_nlmsg_build(request, wanted.ct);
    std::optional<Entry> found;
    auto done = query(request, [&](const nlmsghdr* message) {
        Conntrack parsed;
        if (nfct_nlmsg_parse(message, parsed.ct) >= 0) found = entryOf(parsed.ct);
    });
    if (!done) return std::nullopt;
    return found;
}

// Sends a request and hands each data message of the answer to `each`, until the kernel marks the
// end. It blocks while reading, so the request must be one that ends in an acknowledgement or a
// dump's closing message.
std::expected<void, std::string> ConnectionReports::query(nlmsghdr* request,
                                                          const std::function<void(const nlmsghdr*)>& each) {
    const auto sequence = request->nlmsg_seq;
    if (mnl_socket_sendto(queries_, request, request->nlmsg_len) < 0) return std::unexpected(errnoText(errno));
    std::vector<char> buffer(1 << 16);
    const auto portId = mnl_socket_get_portid(queries_);
    while (true) {
        const ssize_t got = mnl_socket_recvfrom(queries_, buffer.data(), buffer.size());
        if (got < 0) {
            if (errno == EINTR) continue;
            return std::unexpected(errnoText(errno));
        }
        // A dump spans many reads: MNL_CB_OK means more is to come, MNL_CB_STOP that the end or
        // the acknowledgement was seen. An error sent by the kernel, or a message whose sequence
        // or port does not match, gives MNL_CB_ERROR with `errno` set.
        const int result = mnl_cb_run(
            buffer.data(), static_cast<std::size_t>(got), sequence, portId,
            [](const nlmsghdr* message, void* data) {
                (*static_cast<const std::function<void(const nlmsghdr*)>*>(data))(message);
                return MNL_CB_OK;
            },
            const_cast<std::function<void(const nlmsghdr*)>*>(&each));
        if (result == MNL_CB_ERROR) return std::unexpected(errnoText(errno));
        if (result == MNL_CB_STOP) return {};
    }
}

}  // namespace tolva
