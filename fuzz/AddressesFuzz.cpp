/*
 * Tries the same text with four parsers in turn; text that one refuses just moves on to the next.
 */
#include "FuzzTarget.h"
#include "foundation/URL.h"
#include "net/CIDR.h"
#include "net/IPAddress.h"
#include "shields/URLFilterKey.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tolva;
    const auto text = fuzz::text(data, size);
    if (const auto url = URL::parse(text)) {
        fuzz::require(url->string() == text, "a URL keeps the text it was parsed from");
        (void)url->withoutQuery();
    }
    (void)URLFilterKey::key(text);
    if (const auto range = CIDR::parse(text)) {
        // Compares parsed values rather than texts, so a description may spell the range
        // differently from the input, which a URL may not.
        fuzz::require(CIDR::parse(range->description()) == range, "a range reads back from its text");
    }
    if (const auto address = IPAddress::parse(text)) {
        fuzz::require(IPAddress::parse(address->description()) == address, "an address reads back from its text");
    }
    return 0;
}
