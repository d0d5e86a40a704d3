#pragma once

namespace sentora {

// Watches camera and microphone use.
class CaptureWatch {
public:
    virtual ~CaptureWatch() = default;

    virtual bool isStarted() const = 0;
    // Starts the one-second polling; it runs until the application ends.
    virtual void start() = 0;
};

}  // namespace sentora
