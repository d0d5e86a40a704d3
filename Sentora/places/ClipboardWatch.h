#pragma once

namespace sentora {

// Watches the clipboard for what apps read from it.
class ClipboardWatch {
public:
    virtual ~ClipboardWatch() = default;

    virtual void start() = 0;
};

}  // namespace sentora
