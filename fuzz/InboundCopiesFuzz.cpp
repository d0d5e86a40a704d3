#include "FuzzTarget.h"
#include "kernel/InboundStreams.h"
#include "support/QuietDelegate.h"

namespace {

using namespace tolva;

struct Flow final : SourceFlow {
    Flow() : SourceFlow(FlowDescription{.identifier = UUID::random()}) {}
    void applyResume(const NewFlowVerdict&) override {}
    void resumedAgain(const NewFlowVerdict&) override {}
};

// Checks that every byte handed over follows the ones before it.
struct Reader final : testing::QuietDelegate {
    std::uint64_t next = 0;
    DataVerdict handleInboundData(const SourceFlow&, std::uint64_t offset,
                                  std::span<const std::uint8_t> bytes) override {
        fuzz::require(offset == next, "inbound bytes handed over out of order");
        next = offset + bytes.size();
        return DataVerdict::passAndPeek(bytes.size(), 4096);
    }
};

}  // namespace

// Packet copies, each after its 16-bit big-endian length; the first one's flow is watched.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto input = fuzz::bytes(data, size);
    InboundStreams streams;
    Reader reader;
    bool watching = false;
    for (std::size_t at = 0; at + 2 <= input.size();) {
        const std::size_t length = std::size_t{input[at]} << 8 | input[at + 1];
        const auto packet = input.subspan(at + 2, std::min(length, input.size() - at - 2));
        at += 2 + packet.size();
        if (!watching) {
            if (const auto tuple = PacketTuple::parse(packet)) {
                streams.watch(*tuple, std::make_shared<Flow>(), 0);
                watching = true;
            }
        }
        (void)streams.copied(packet, 1, reader);
    }
    return 0;
}
