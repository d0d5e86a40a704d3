#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "system/AudioInputStreams.h"

namespace sentora {

// What the system shows of camera and microphone use at one look: process ids only; who they
// are is asked of `CaptureProcesses`.
struct CaptureReading {
    bool cameraOn = false;
    std::vector<std::int32_t> cameraUsers;  // where the system can tell who holds the camera
    std::vector<AudioInputStream> microphoneUsers;
    std::optional<std::int32_t> frontmost;
};

// Where the capture watch looks. A look should be cheap when nothing changed: the watch looks
// every second.
class CaptureSensors {
public:
    virtual ~CaptureSensors() = default;
    virtual CaptureReading read() = 0;
    // `changed` runs on the GUI thread when the next look would show more than the last one did
    // without anything new happening in between: a reading that was finished in the background.
    virtual void whenChanged(std::function<void()> changed) { (void)changed; }
};

// Sees nothing: for stand-ins and where no sensor can run.
class NoCaptureSensors final : public CaptureSensors {
public:
    CaptureReading read() override { return {}; }
};

}  // namespace sentora
