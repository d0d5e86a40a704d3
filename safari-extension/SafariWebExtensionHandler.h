#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "AppGroupContainer.h"
#include "foundation/Clock.h"

namespace tolva {

// The native half of the browser extension. Every message it is sent tells the application that
// the extension is alive and whether it may read web sites (the status file in the shared
// container), and is answered with the keys of the blocked pages, which the extension blocks.
class SafariWebExtensionHandler {
public:
    static constexpr std::string_view statusFileName = "safari-extension-status.json";
    // Longer keys are not pages the application wrote; counted in user-perceived characters.
    static constexpr std::size_t maximumKeyLength = 512;

    SafariWebExtensionHandler(platform::AppGroupContainer container, const Clock& clock);

    // Answers one message (the JSON a browser sent) with {"pages":[...]}. Never fails: a message
    // that is not an object counts as an empty one, and a pages file that cannot be read as an
    // empty list.
    std::string beginRequest(std::span<const std::uint8_t> message) const;

    // The message's "hostAccess" when it is a Boolean, else false.
    static bool hostAccess(std::span<const std::uint8_t> message);
    // The keys of a blocked-pages file, in file order and with repeats: every "key" that is text,
    // not empty and at most `maximumKeyLength` long. Empty when the file is not an object whose
    // "pages" is an array of objects.
    static std::vector<std::string> pageKeys(std::span<const std::uint8_t> file);
    // The status file's bytes: {"lastSeen":"<UTC date-time>","hostAccess":<Boolean>}.
    static std::string status(Date lastSeen, bool hostAccess);

private:
    platform::AppGroupContainer container_;
    const Clock& clock_;
};

}  // namespace tolva
