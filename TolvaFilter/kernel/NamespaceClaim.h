#pragma once

#include <sys/types.h>

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "OwnedDescriptor.h"

namespace tolva {

// One filter's rules per network namespace: the chains have fixed names, so a second filter's
// install, or its removal on the way out, would take the first one's. The claim is an abstract
// Unix socket name, which exists once in each network namespace and goes with the process that
// bound it, however that process ends. It is taken in the calling thread's namespace.
//
// Any user may bind an abstract name, and a filter runs as root: a name that another user holds
// is no filter's, and must not keep the filter from starting. The claim is then taken without
// the name, and says whose it is.
class NamespaceClaim {
public:
    static constexpr std::string_view name = "tolva-filter-rules";

    // The claim, or why not (another filter has it).
    static std::expected<NamespaceClaim, std::string> take();

    // The user who holds the name instead of this claim, when it is not this claim's.
    std::optional<uid_t> squatter() const { return squatter_; }

private:
    NamespaceClaim(int fd, std::optional<uid_t> squatter) : fd_(fd), squatter_(squatter) {}

    platform::OwnedDescriptor fd_;
    std::optional<uid_t> squatter_;
};

}  // namespace tolva
