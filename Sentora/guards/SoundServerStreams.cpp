/*
 * Lists recording and camera streams by running the sound server's command line tools. A
 * long-running event process tells microphones() when its list is out of date, while cameras()
 * lists at each call unless a listing is still running. Both go through refresh(), which runs the
 * listing in place or in the background and stores the answer in the shared listings_. Callers get
 * the streams stored at that moment, which in the background case may be those of an earlier
 * listing.
 */
#include "guards/SoundServerStreams.h"

#include <QStandardPaths>

#include "Command.h"
#include "scheduling/BackgroundWork.h"

namespace sentora {
namespace {

std::string findTool(const char* name) {
    return QStandardPaths::findExecutable(QString::fromLatin1(name)).toStdString();
}

// Gives the output only when the tool ran and exited with status 0; callers turn anything else
// into an empty list.
std::optional<std::string> run(const std::vector<std::string>& command) {
    const auto result = tolva::platform::runCommand(
        command, {.captureErrors = false, .timeout = std::chrono::milliseconds(SoundServerStreams::listTimeoutMs)});
    if (!result || result->status != 0) return std::nullopt;
    return result->output;
}

std::vector<AudioInputStream> listMicrophones(const std::string& pactl, const std::string& pwDump) {
    // pactl wins when both tools are installed, matching the choice of event stream in
    // startEvents().
    if (!pactl.empty()) {
        const auto outputs = run({pactl, "-f", "json", "list", "source-outputs"});
        return outputs ? parsePactlSourceOutputs(*outputs) : std::vector<AudioInputStream>{};
    }
    const auto dump = run({pwDump, "--no-colors"});
    return dump ? parsePipeWireDump(*dump) : std::vector<AudioInputStream>{};
}

std::vector<AudioInputStream> listCameras(const std::string& pwDump) {
    const auto dump = run({pwDump, "--no-colors"});
    return dump ? parsePipeWireDump(*dump, true) : std::vector<AudioInputStream>{};
}

}  // namespace

SoundServerStreams::SoundServerStreams(BackgroundWork* background)
    : background_(background), pactl_(findTool("pactl")), pwDump_(findTool("pw-dump")) {}

SoundServerStreams::~SoundServerStreams() {
    if (events_) {
        // The event process runs until stopped, so it is killed, then given at most a second to
        // exit.
        events_->kill();
        events_->waitForFinished(1'000);
    }
}

std::vector<AudioInputStream> SoundServerStreams::microphones(double uptime) {
    if (!available()) return {};
    const bool changed = takeEvents(uptime);
    // A reported change lists again even while a listing runs, since that one may have missed it.
    // Merely waiting for the first event does not, so slow listings don't pile up.
    if (changed || stale_ || (awaitingEvents() && !listings_->microphones.running)) {
        stale_ = false;
        // The paths are copied into the closure because it may run on another thread and outlast
        // this object.
        refresh(&Listings::microphones, [pactl = pactl_, pwDump = pwDump_] { return listMicrophones(pactl, pwDump); });
    }
    return listings_->microphones.streams;
}

// Asked for at every look while the camera is held through the server: one listing at a time.
std::vector<AudioInputStream> SoundServerStreams::cameras() {
    if (pwDump_.empty()) return {};
    if (!listings_->cameras.running) refresh(&Listings::cameras, [pwDump = pwDump_] { return listCameras(pwDump); });
    return listings_->cameras.streams;
}

void SoundServerStreams::refresh(Listing Listings::*which, std::function<std::vector<AudioInputStream>()> list) {
    auto& listing = (*listings_).*which;
    // Numbers the request: if listing 1 answers after listing 2 was asked for, it finds 2 here and
    // is dropped.
    const auto asked = ++listing.asked;
    if (!background_) {
        listing.streams = list();
        return;
    }
    listing.running = true;
    // An answer delivered inside run() is returned by the current call, so the callback must not
    // announce it as well.
    listings_->looking = true;
    background_->run(std::move(list),
                     [weak = std::weak_ptr(listings_), which, asked](std::vector<AudioInputStream> found) {
                         const auto listings = weak.lock();
                         if (!listings) return;
                         auto& answered = (*listings).*which;
                         // Leaves running untouched, as that flag now belongs to the newer
                         // request.
                         if (answered.asked != asked) return;
                         answered.running = false;
                         if (answered.streams == found) return;
                         answered.streams = std::move(found);
                         if (listings->changed && !listings->looking) listings->changed();
                     });
    listings_->looking = false;
}

void SoundServerStreams::startEvents(double uptime) {
    startedAt_ = uptime;
    events_ = std::make_unique<QProcess>();
    events_->setStandardInputFile(QProcess::nullDevice());
    events_->setStandardErrorFile(QProcess::nullDevice());
    if (!pactl_.empty()) {
        auto environment = QProcessEnvironment::systemEnvironment();
        // Keeps pactl's event lines untranslated, so that isSourceOutputEvent() can recognise
        // them.
        environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
        events_->setProcessEnvironment(environment);
        events_->start(QString::fromStdString(pactl_), {QStringLiteral("subscribe")});
    } else {
        events_->start(QString::fromStdString(pwDump_), {QStringLiteral("--monitor"), QStringLiteral("--no-colors")});
    }
    events_->waitForStarted(listTimeoutMs);
    stale_ = true;
    heard_ = false;
}

// Whether the event stream runs but may not have reached the server yet.
bool SoundServerStreams::awaitingEvents() const {
    return !heard_ && events_ && events_->state() != QProcess::NotRunning;
}

// Whether the server told of a change since the last look. A stream of events that ended (no
// server yet, or it restarted) is started again after a pause, and the streams listed afresh.
bool SoundServerStreams::takeEvents(double uptime) {
    if (!events_ || events_->state() == QProcess::NotRunning) {
        // The pause counts from the start, not the end: a stream started at 100 that ends at 110
        // is started again from 130.
        if (events_ && uptime - startedAt_ < restartDelay) return false;
        startEvents(uptime);
        return true;
    }
    // Zero timeout: takes in what the pipe already holds without waiting for more.
    events_->waitForReadyRead(0);
    bool said = false;
    bool changed = false;
    if (pactl_.empty()) {
        // The dump is not parsed here, so any output at all counts as a change.
        said = changed = !events_->readAll().isEmpty();
    } else {
        // Only whole lines are read; a half-received one stays buffered for the next look.
        while (events_->canReadLine()) {
            said = true;
            if (isSourceOutputEvent(events_->readLine().toStdString())) changed = true;
        }
    }
    // Its first word shows it connected: what a listing finds from now on, it keeps up to date.
    if (said && !heard_) {
        heard_ = true;
        changed = true;
    }
    return changed;
}

}  // namespace sentora
