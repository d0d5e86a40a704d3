#include "kernel/SocketEnds.h"

#include <bpf/bpf.h>
#include <bpf/libbpf.h>
#include <netinet/tcp.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "SocketBytes.skel.h"
#include "kernel/CgroupRoot.h"
#include "kernel/SocketKey.h"

namespace tolva {
namespace {

// Must match the map's value in the BPF program.
struct RecordedEnd {
    std::uint64_t closedAt;
    std::uint64_t bytesReceived;
    std::uint64_t bytesAcked;
    std::uint32_t closedFrom;
    std::uint32_t finReceived;
};

std::string failure(const char* what, int error) { return std::string(what) + ": " + std::strerror(error); }

}  // namespace

std::expected<std::unique_ptr<SocketEnds>, std::string> SocketEnds::load() {
    const auto netns = namespaceCookie();
    if (!netns) return std::unexpected(netns.error());
    libbpf_set_print(nullptr);  // its own diagnostics would go to stderr; the error says enough
    auto* programs = socket_bytes__open_and_load();
    if (!programs) return std::unexpected(failure("cannot load the socket byte program", errno));
    std::unique_ptr<SocketEnds> ends(new SocketEnds(programs, *netns));
    const int cgroup = openCgroupRoot();
    if (cgroup < 0) return std::unexpected(failure("cannot open the control-group root", errno));
    // A link, not a plain attachment: the kernel removes it with the last descriptor.
    programs->links.socket_bytes = bpf_program__attach_cgroup(programs->progs.socket_bytes, cgroup);
    const int error = errno;
    ::close(cgroup);
    if (!programs->links.socket_bytes) return std::unexpected(failure("cannot attach the socket byte program", error));
    return ends;
}

SocketEnds::~SocketEnds() { socket_bytes__destroy(programs_); }

std::optional<SocketEnds::Payload> SocketEnds::take(const PacketTuple& original, bool outbound,
                                                    std::chrono::nanoseconds notBefore) {
    const auto key = socketKey(original, outbound, netns_);
    RecordedEnd end{};
    if (bpf_map__lookup_and_delete_elem(programs_->maps.ended, &key, sizeof key, &end, sizeof end, 0) != 0) {
        return std::nullopt;
    }
    // An earlier socket with the same addresses and ports, which no one took.
    if (std::chrono::nanoseconds(end.closedAt) < notBefore) return std::nullopt;
    return payload(end.bytesReceived, end.bytesAcked, outbound, end.finReceived != 0, static_cast<int>(end.closedFrom));
}

SocketEnds::Payload SocketEnds::payload(std::uint64_t received, std::uint64_t acked, bool opened, bool finReceived,
                                        int closedFrom) {
    // This end's FIN had been acknowledged when the socket closed from these states.
    const bool finAcked = closedFrom == TCP_FIN_WAIT2 || closedFrom == TCP_LAST_ACK || closedFrom == TCP_CLOSING;
    const auto without = [](std::uint64_t count, std::uint64_t sequenceOnly) {
        return count > sequenceOnly ? count - sequenceOnly : 0;
    };
    return {without(received, finReceived ? 1 : 0), without(acked, (opened ? 1 : 0) + (finAcked ? 1 : 0))};
}

}  // namespace tolva
