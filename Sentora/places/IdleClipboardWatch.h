#pragma once

#include "places/ClipboardWatch.h"

namespace sentora {

// The clipboard watch before it is built: it watches nothing.
class IdleClipboardWatch final : public ClipboardWatch {
public:
    // ClipboardWatch
    void start() override {}
};

}  // namespace sentora
