#include "FuzzTarget.h"
#include "json/JSON.h"
#include "shields/BlockedPageKey.h"
#include "shields/BlockedPagesShared.h"

// The blocked-pages file as the URL filter reads it from the shared folder, and the typed
// addresses that page keys are made from.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tolva;
    const auto file = BlockedPagesShared::decode(fuzz::bytes(data, size));
    if (file) {
        const std::string written = BlockedPagesShared::encode(*file);
        const auto again = BlockedPagesShared::decode(JSON::bytesOf(written));
        fuzz::require(again && *again == *file, "a decoded list reads back as itself");
        const auto entries = BlockedPagesShared::matchList(file->pages);
        fuzz::require((BlockedPagesShared::signature(entries) & 1u) == 1u, "signatures are odd");
    }
    const std::string_view typed = fuzz::text(data, size);
    if (const auto key = BlockedPageKey::make(typed))
        fuzz::require(BlockedPageKey::matches(typed, *key), "a page falls under its own key");
    return 0;
}
