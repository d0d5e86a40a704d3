#include <algorithm>

#include "FuzzTarget.h"
#include "NativeHost.h"
#include "NativeMessageReader.h"
#include "SafariWebExtensionHandler.h"
#include "foundation/Unicode.h"

// What a browser writes to the extension's native host, cut into messages, and each message read
// both as a request and as a blocked-pages file.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tolva;
    constexpr std::uint32_t limit = 4096;
    const auto input = fuzz::bytes(data, size);

    NativeMessageReader reader(limit);
    for (std::size_t offset = 0; offset < size; offset += 7) {
        auto piece = input.subspan(offset, std::min<std::size_t>(7, size - offset));
        while (const auto next = reader.next(piece)) {
            const auto* message = std::get_if<NativeMessageReader::Message>(&*next);
            if (!message) continue;
            fuzz::require(message->bytes.size() <= limit, "messages stay within the limit");
            (void)SafariWebExtensionHandler::hostAccess(message->bytes);
            for (const auto& key : SafariWebExtensionHandler::pageKeys(message->bytes)) {
                fuzz::require(
                    !key.empty() && unicode::characterCount(key) <= SafariWebExtensionHandler::maximumKeyLength,
                    "page keys are not empty and not too long");
            }
        }
        fuzz::require(piece.empty(), "the reader takes every byte");
    }

    // A whole input, framed as the host frames its answers, reads back as one message.
    const std::string_view text = fuzz::text(data, std::min<std::size_t>(size, limit));
    NativeMessageReader again(limit);
    const auto framed = NativeHost::frame(text);
    std::span<const std::uint8_t> all(framed);
    const auto read = again.next(all);
    fuzz::require(read && std::get<NativeMessageReader::Message>(*read).bytes ==
                              std::vector<std::uint8_t>(text.begin(), text.end()),
                  "a framed answer reads back as itself");
    return 0;
}
