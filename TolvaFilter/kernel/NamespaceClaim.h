#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "OwnedDescriptor.h"

namespace tolva {

// One filter's rules per network namespace: the chains have fixed names, so a second filter's
// install, or its removal on the way out, would take the first one's. The claim is an abstract
// Unix socket name, which exists once in each network namespace and goes with the process that
// bound it, however that process ends. It is taken in the calling thread's namespace.
class NamespaceClaim {
public:
    static constexpr std::string_view name = "tolva-filter-rules";

    // The claim, or why not (another filter has it).
    static std::expected<NamespaceClaim, std::string> take();

private:
    explicit NamespaceClaim(int fd) : fd_(fd) {}

    platform::OwnedDescriptor fd_;
};

}  // namespace tolva
