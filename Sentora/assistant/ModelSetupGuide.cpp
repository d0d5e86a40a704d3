/*
 * Turns the engine's last known server readiness into the texts and step states of a set-up card,
 * and checks the server repeatedly while the card is shown. Server state is not kept here: getters
 * that depend on it ask the engine, and four of the engine's signals are passed on as the single
 * `changed`, which makes bindings read again. The checks need an active card, an engine and a
 * scheduler together. These may be set in any order, because each setter ends in `restartWatch`.
 */
#include "assistant/ModelSetupGuide.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLocale>
#include <cmath>

#include "foundation/ByteCount.h"
#include "foundation/Localization.h"
#include "kit/QtText.h"
#include "modelserver/Ollama.h"

namespace sentora {
namespace {

using Kind = tolva::Ollama::Setup::Kind;

}  // namespace

ModelSetupGuide::ModelSetupGuide(QObject* parent) : QObject(parent) {}

// The old connections go first, or a replaced engine would still trigger `changed`. Null is
// accepted: it leaves nothing connected, and `restartWatch` then only cancels the pending check.
void ModelSetupGuide::setEngine(AIEngine* engine) {
    if (engine_ == engine) return;
    for (auto& connection : engineConnections_) disconnect(connection);
    engine_ = engine;
    if (engine_) {
        engineConnections_[0] = connect(engine_, &AIEngine::ollamaChanged, this, &ModelSetupGuide::changed);
        engineConnections_[1] = connect(engine_, &AIEngine::pullingChanged, this, &ModelSetupGuide::changed);
        engineConnections_[2] = connect(engine_, &AIEngine::pullProgressChanged, this, &ModelSetupGuide::changed);
        engineConnections_[3] = connect(engine_, &AIEngine::pullErrorChanged, this, &ModelSetupGuide::changed);
    }
    Q_EMIT engineChanged();
    Q_EMIT changed();
    restartWatch();
}

void ModelSetupGuide::setScheduler(Scheduler* scheduler) {
    if (scheduler_ == scheduler) return;
    scheduler_ = scheduler;
    Q_EMIT schedulerChanged();
    restartWatch();
}

void ModelSetupGuide::setActive(bool active) {
    if (active_ == active) return;
    active_ = active;
    Q_EMIT activeChanged();
    restartWatch();
}

// ---- The steps ----

int ModelSetupGuide::currentStep() const {
    // The conditional makes a temporary optional, which the reference keeps alive until the
    // function returns. No engine and no finished check both give step 0.
    const auto& setup = engine_ ? engine_->ollama() : std::nullopt;
    if (!setup) return 0;
    switch (setup->kind()) {
        case Kind::notInstalled:
        case Kind::needsUpdate: return 0;
        case Kind::notRunning: return 1;
        case Kind::needsModel:
        case Kind::ready: return 2;
    }
    return 0;
}

// Rows count from 1 but `currentStep` counts from 0, hence the `number - 1`. With an installed
// server that is not running the step is 1: row 1 is Done (1 >= 1), row 2 is Current (1 == 2 - 1)
// and row 3 is ToCome.
ModelSetupGuide::StepState ModelSetupGuide::stepState(int number) const {
    const int step = currentStep();
    if (step >= number) return StepState::Done;
    if (step == number - 1) return StepState::Current;
    return StepState::ToCome;
}

QString ModelSetupGuide::installTitle() const {
    // Null covers no engine, no status yet and every state but NeedsUpdate, so the install wording
    // is the default.
    const auto* update = engine_ && engine_->ollama()
                             ? std::get_if<tolva::Ollama::Setup::NeedsUpdate>(&engine_->ollama()->value())
                             : nullptr;
    return text(tolva::localized(update ? "Update Ollama" : "Install Ollama"));
}

QString ModelSetupGuide::installText() const {
    const auto* update = engine_ && engine_->ollama()
                             ? std::get_if<tolva::Ollama::Setup::NeedsUpdate>(&engine_->ollama()->value())
                             : nullptr;
    if (update) {
        return text(tolva::localizedFormat(
            "This version of Ollama (%@) can’t run Gemma 4. Install the latest one over it: run its install "
            "command again, or download it from its site.",
            {update->version}));
    }
    return text(tolva::localizedFormat(
        "A free program from %@. Run its install command in a terminal, or download it from its site.",
        {tolva::Ollama::downloadURL().host().value_or("")}));
}

QString ModelSetupGuide::modelText() const {
    return text(tolva::localizedFormat("Gemma 4 E2B, %@. Ollama downloads it once and keeps it on this computer.",
                                       {tolva::fileSizeText(tolva::Ollama::modelDownloadBytes)}));
}

bool ModelSetupGuide::pulling() const { return engine_ && engine_->pulling(); }

double ModelSetupGuide::downloadFraction() const { return engine_ ? engine_->pullProgress().value_or(0) : 0; }

QString ModelSetupGuide::downloadLabel() const {
    // Rounds to a whole percent: a fraction of 0.426 becomes 43. A download that has not reported
    // progress yet shows 0.
    const QString percent = QLocale().toString(static_cast<int>(std::lround(downloadFraction() * 100))) + u'%';
    return text(tolva::localizedFormat("Downloading the model… %@", {percent.toStdString()}));
}

QString ModelSetupGuide::downloadError() const {
    const auto& error = engine_ ? engine_->pullError() : std::nullopt;
    return error ? text(tolva::localizedFormat("Download failed: %@", {*error})) : QString();
}

QString ModelSetupGuide::installCommand() const { return text(std::string(tolva::Ollama::installCommand)); }
QString ModelSetupGuide::pullCommand() const { return text(std::string(tolva::Ollama::pullCommand)); }
QUrl ModelSetupGuide::downloadPage() const { return QUrl(text(tolva::Ollama::downloadURL().string())); }

// ---- Actions ----

void ModelSetupGuide::copy(const QString& command) {
    if (auto* clipboard = QGuiApplication::clipboard()) {
        clipboard->clear();
        clipboard->setText(command);
    }
    // `installCopied` and `pullCopied` look up this exact text. Only the first copy of a command
    // changes them, so later copies emit nothing.
    if (copied_.insert(command).second) Q_EMIT changed();
}

void ModelSetupGuide::startServer() {
    if (!engine_) return;
    engine_->startServer();
    if (!scheduler_) return;
    QPointer<ModelSetupGuide> weak(this);
    // The guide may be gone or hold another engine when the delay ends, so both are looked up then
    // and not captured now.
    scheduler_->after(startCheckDelay, [weak] {
        if (weak && weak->engine_) weak->engine_->refreshStatus();
    });
}

void ModelSetupGuide::downloadModel() {
    if (engine_ && !engine_->pulling()) engine_->requestModelDownload();
}

void ModelSetupGuide::checkAgain() {
    if (engine_) engine_->refreshStatus();
}

// ---- Watching the server ----

void ModelSetupGuide::restartWatch() {
    // Cancelling first keeps a single chain of checks; otherwise each setter call could add
    // another beside the one already waiting.
    nextCheck_.cancel();
    if (active_ && engine_ && scheduler_) watch();
}

void ModelSetupGuide::watch() {
    // Readiness is tested before asking, so it reflects an earlier check. If the check at 10 s
    // finds the server ready, the round at 15 s ends the chain, and only `restartWatch` begins a
    // new one.
    if (!active_ || !engine_ || !scheduler_ || engine_->isReady()) return;
    // A running download is not disturbed by checks.
    if (!engine_->pulling()) engine_->refreshStatus();
    // The next round is scheduled during a download too, so checks resume by themselves within one
    // period after it ends.
    QPointer<ModelSetupGuide> weak(this);
    nextCheck_ = scheduler_->after(checkPeriod, [weak] {
        if (weak) weak->watch();
    });
}

}  // namespace sentora
