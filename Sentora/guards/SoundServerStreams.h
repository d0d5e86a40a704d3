#pragma once

#include <QProcess>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "system/AudioInputStreams.h"

namespace sentora {

class BackgroundWork;

// The programs recording from the sound server. The server's own event stream (`pactl
// subscribe`, or `pw-dump --monitor` where only PipeWire's tools are installed) says when a
// recording stream comes or goes; only then are the streams listed again, so a look between
// changes costs one read of a pipe. The stream's tool connects some time after it starts, and
// a recorder that came meanwhile sends it no event: until the stream has said something (every
// listing is a client of the server, so its own connect is heard), each look lists afresh. A
// listing runs a tool that may take up to seconds, so where background work is given it runs
// there: a look then shows the last finished listing, and `whenChanged` is told when a newer one
// differs.
class SoundServerStreams {
public:
    // How long a listing may take, and how long a failed event stream waits before it is started again.
    static constexpr int listTimeoutMs = 3'000;
    static constexpr double restartDelay = 30;

    // The tools found on the search path; without either there is nothing to list.
    // `background` outlives this; none: listings run in the look.
    explicit SoundServerStreams(BackgroundWork* background = nullptr);
    ~SoundServerStreams();

    // The recording streams now. `cameras` asks PipeWire for its camera streams (nothing
    // through PulseAudio's tools).
    std::vector<AudioInputStream> microphones(double uptime);
    std::vector<AudioInputStream> cameras();
    void whenChanged(std::function<void()> changed) { listings_->changed = std::move(changed); }

    bool available() const { return !pactl_.empty() || !pwDump_.empty(); }

private:
    // One kind of listing: what the last finished one found, and which was asked for last (only
    // its answer counts, so a slow older one never brings back what a newer one replaced).
    struct Listing {
        std::vector<AudioInputStream> streams;
        std::uint64_t asked = 0;
        bool running = false;
    };
    struct Listings {
        Listing microphones;
        Listing cameras;
        std::function<void()> changed;
        bool looking = false;  // an answer that comes within the look is shown by it, not told
    };

    bool takeEvents(double uptime);
    void startEvents(double uptime);
    bool awaitingEvents() const;
    void refresh(Listing Listings::*which, std::function<std::vector<AudioInputStream>()> list);

    BackgroundWork* background_;
    std::string pactl_;
    std::string pwDump_;
    std::unique_ptr<QProcess> events_;
    double startedAt_ = -1;
    bool stale_ = true;
    bool heard_ = false;  // whether the event stream has said anything since it started
    std::shared_ptr<Listings> listings_ = std::make_shared<Listings>();
};

}  // namespace sentora
