#pragma once

#include <QProcess>
#include <memory>
#include <string>
#include <vector>

#include "system/AudioInputStreams.h"

namespace sentora {

// The programs recording from the sound server. The server's own event stream (`pactl
// subscribe`, or `pw-dump --monitor` where only PipeWire's tools are installed) says when a
// recording stream comes or goes; only then are the streams listed again, so a look between
// changes costs one read of a pipe.
class SoundServerStreams {
public:
    // How long a listing may take, and how long a failed event stream waits before it is started again.
    static constexpr int listTimeoutMs = 3'000;
    static constexpr double restartDelay = 30;

    // The tools found on the search path; without either there is nothing to list.
    SoundServerStreams();
    ~SoundServerStreams();

    // The recording streams now. `video` asks PipeWire for its camera streams too (nothing
    // through PulseAudio's tools).
    std::vector<AudioInputStream> microphones(double uptime);
    std::vector<AudioInputStream> cameras();

    bool available() const { return !pactl_.empty() || !pwDump_.empty(); }

private:
    bool takeEvents(double uptime);
    void startEvents(double uptime);
    std::vector<AudioInputStream> list();

    std::string pactl_;
    std::string pwDump_;
    std::unique_ptr<QProcess> events_;
    double startedAt_ = -1;
    bool stale_ = true;
    std::vector<AudioInputStream> last_;
};

}  // namespace sentora
