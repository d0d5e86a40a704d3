#include "FuzzTarget.h"
#include "kernel/TCPSegment.h"

namespace {

bool within(std::span<const std::uint8_t> part, std::span<const std::uint8_t> whole) {
    return part.empty() || (part.data() >= whole.data() && part.data() + part.size() <= whole.data() + whole.size());
}

}  // namespace

// One packet copy as the kernel's queue hands it over, starting with its IP header: the readers
// of its tuple, of a TCP segment and of a UDP or UDP-Lite payload.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tolva;
    const auto packet = fuzz::bytes(data, size);
    const auto tuple = PacketTuple::parse(packet);
    if (const auto segment = TCPSegment::parse(packet)) {
        fuzz::require(tuple == segment->tuple, "a segment has the packet's tuple");
        fuzz::require(within(segment->payload, packet), "a segment's payload lies in the packet");
    }
    if (const auto payload = udpPayload(packet)) {
        // UDP-Lite is decided as UDP: its datagram is read alike.
        fuzz::require(tuple && (tuple->protocol == 17 || tuple->protocol == 136),
                      "only a UDP or UDP-Lite packet has a datagram payload");
        fuzz::require(within(*payload, packet), "a datagram's payload lies in the packet");
    }
    return 0;
}
