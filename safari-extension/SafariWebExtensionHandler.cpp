#include "SafariWebExtensionHandler.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "AtomicFile.h"
#include "KernelFiles.h"
#include "foundation/InternetDateTime.h"
#include "foundation/Unicode.h"
#include "shields/BlockedPagesShared.h"

namespace tolva {
namespace {

using Value = nlohmann::json;

// The parsed JSON, or a discarded value when the bytes are not JSON.
Value parse(std::span<const std::uint8_t> bytes) {
    return Value::parse(bytes.begin(), bytes.end(), nullptr, /*allow_exceptions=*/false);
}

std::span<const std::uint8_t> bytesOf(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

SafariWebExtensionHandler::SafariWebExtensionHandler(platform::AppGroupContainer container, const Clock& clock)
    : container_(std::move(container)), clock_(clock) {}

std::string SafariWebExtensionHandler::beginRequest(std::span<const std::uint8_t> message) const {
    std::vector<std::string> pages;
    if (const auto folder = container_.url()) {
        // Others may write to the folder: a FIFO, a device or a link there is passed over.
        if (const auto file =
                platform::readUntrustedFile(*folder / BlockedPagesShared::fileName, BlockedPagesShared::fileLimit))
            pages = pageKeys(bytesOf(*file));
        // Whether or not the list could be read, the application learns that the extension runs.
        // A status that cannot be written changes nothing in the answer.
        (void)platform::AtomicFile::write(*folder / statusFileName, bytesOf(status(clock_.now(), hostAccess(message))));
    }
    return Value{{"pages", pages}}.dump();
}

bool SafariWebExtensionHandler::hostAccess(std::span<const std::uint8_t> message) {
    const Value request = parse(message);
    if (!request.is_object()) return false;
    const auto found = request.find("hostAccess");
    return found != request.end() && found->is_boolean() && found->get<bool>();
}

std::vector<std::string> SafariWebExtensionHandler::pageKeys(std::span<const std::uint8_t> file) {
    const Value root = parse(file);
    if (!root.is_object()) return {};
    const auto pages = root.find("pages");
    if (pages == root.end() || !pages->is_array()) return {};
    if (!std::all_of(pages->begin(), pages->end(), [](const Value& page) { return page.is_object(); })) return {};

    std::vector<std::string> keys;
    for (const Value& page : *pages) {
        const auto key = page.find("key");
        if (key == page.end() || !key->is_string()) continue;
        const auto& text = key->get_ref<const std::string&>();
        if (text.empty()) continue;
        // A character takes at least one byte, so only longer texts need counting.
        if (text.size() > maximumKeyLength && unicode::characterCount(text) > maximumKeyLength) continue;
        keys.push_back(text);
    }
    return keys;
}

std::string SafariWebExtensionHandler::status(Date lastSeen, bool hostAccess) {
    return Value{{"lastSeen", InternetDateTime::format(lastSeen)}, {"hostAccess", hostAccess}}.dump();
}

}  // namespace tolva
