#include "guards/SoundServerStreams.h"

#include <QStandardPaths>

#include "Command.h"

namespace sentora {
namespace {

std::string findTool(const char* name) {
    return QStandardPaths::findExecutable(QString::fromLatin1(name)).toStdString();
}

std::optional<std::string> run(const std::vector<std::string>& command) {
    const auto result = tolva::platform::runCommand(
        command, {.captureErrors = false, .timeout = std::chrono::milliseconds(SoundServerStreams::listTimeoutMs)});
    if (!result || result->status != 0) return std::nullopt;
    return result->output;
}

}  // namespace

SoundServerStreams::SoundServerStreams() : pactl_(findTool("pactl")), pwDump_(findTool("pw-dump")) {}

SoundServerStreams::~SoundServerStreams() {
    if (events_) {
        events_->kill();
        events_->waitForFinished(1'000);
    }
}

std::vector<AudioInputStream> SoundServerStreams::microphones(double uptime) {
    if (!available()) return {};
    if (takeEvents(uptime) || stale_) {
        last_ = list();
        stale_ = false;
    }
    return last_;
}

std::vector<AudioInputStream> SoundServerStreams::cameras() {
    if (pwDump_.empty()) return {};
    const auto dump = run({pwDump_, "--no-colors"});
    return dump ? parsePipeWireDump(*dump, true) : std::vector<AudioInputStream>{};
}

void SoundServerStreams::startEvents(double uptime) {
    startedAt_ = uptime;
    events_ = std::make_unique<QProcess>();
    events_->setStandardInputFile(QProcess::nullDevice());
    events_->setStandardErrorFile(QProcess::nullDevice());
    if (!pactl_.empty()) {
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
        events_->setProcessEnvironment(environment);
        events_->start(QString::fromStdString(pactl_), {QStringLiteral("subscribe")});
    } else {
        events_->start(QString::fromStdString(pwDump_), {QStringLiteral("--monitor"), QStringLiteral("--no-colors")});
    }
    events_->waitForStarted(listTimeoutMs);
    stale_ = true;
}

// Whether the server told of a change since the last look. A stream of events that ended (no
// server yet, or it restarted) is started again after a pause, and the streams listed afresh.
bool SoundServerStreams::takeEvents(double uptime) {
    if (!events_ || events_->state() == QProcess::NotRunning) {
        if (events_ && uptime - startedAt_ < restartDelay) return false;
        startEvents(uptime);
        return true;
    }
    events_->waitForReadyRead(0);
    bool changed = false;
    if (pactl_.empty()) {
        changed = !events_->readAll().isEmpty();
    } else {
        while (events_->canReadLine()) {
            if (isSourceOutputEvent(events_->readLine().toStdString())) changed = true;
        }
    }
    return changed;
}

std::vector<AudioInputStream> SoundServerStreams::list() {
    if (!pactl_.empty()) {
        const auto outputs = run({pactl_, "-f", "json", "list", "source-outputs"});
        return outputs ? parsePactlSourceOutputs(*outputs) : std::vector<AudioInputStream>{};
    }
    const auto dump = run({pwDump_, "--no-colors"});
    return dump ? parsePipeWireDump(*dump) : std::vector<AudioInputStream>{};
}

}  // namespace sentora
