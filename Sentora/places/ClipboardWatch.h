#pragma once

#include <optional>

#include "foundation/Date.h"

namespace sentora {

// Watches the clipboard for what apps read from it.
class ClipboardWatch {
public:
    virtual ~ClipboardWatch() = default;

    virtual void start() = 0;
    // When the clipboard last changed while watched; none before the first change.
    virtual std::optional<tolva::Date> lastChangeAt() const { return std::nullopt; }
};

}  // namespace sentora
