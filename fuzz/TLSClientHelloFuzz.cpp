/*
 * Parses the input as a TLS ClientHello and, when that succeeds, requires a fingerprint of fixed
 * length; input that does not parse is simply passed over.
 */
#include "FuzzTarget.h"
#include "foundation/Unicode.h"
#include "inspection/TLSClientHello.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (const auto hello = tolva::TLSClientHello::parse(tolva::fuzz::bytes(data, size))) {
        // Code points: the protocol's two characters may be any.
        tolva::fuzz::require(tolva::unicode::codePointCount(hello->fingerprint()) == 36,
                             "a fingerprint has 36 code points");
    }
    return 0;
}
