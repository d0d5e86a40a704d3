#include "FuzzTarget.h"
#include "LinkFrame.h"
#include "LinkFrameReader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tolva::platform;
    constexpr std::uint32_t limit = 64 * 1024;
    const auto input = tolva::fuzz::bytes(data, size);
    if (const auto frame = LinkFrame::decode(input, limit)) {
        const auto written = frame->encoded(limit);
        tolva::fuzz::require(written.has_value(), "a decoded frame encodes");
    }
    (void)LinkFrame::callIdOfCall(input);

    // The same bytes as a stream of frames, in pieces of 7 bytes.
    LinkFrameReader reader(limit);
    for (std::size_t offset = 0; offset < size; offset += 7) {
        auto piece = input.subspan(offset, std::min<std::size_t>(7, size - offset));
        while (!piece.empty()) {
            if (!reader.next(piece)) break;
        }
    }
    return 0;
}
