#pragma once

#include "places/CaptureWatch.h"

namespace sentora {

// The camera and microphone watch before it is built: it only remembers that it was started.
class IdleCaptureWatch final : public CaptureWatch {
public:
    // CaptureWatch
    bool isStarted() const override { return started_; }
    void start() override { started_ = true; }

private:
    bool started_ = false;
};

}  // namespace sentora
