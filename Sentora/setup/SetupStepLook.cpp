/*
 * Derives a step card's look from three inputs: state, symbol and whether the instructions are
 * open. Nothing derived is stored. Each setter ignores an equal value and otherwise emits the one
 * signal that all properties share, so QML reads the derived ones again too.
 */
#include "setup/SetupStepLook.h"

#include "foundation/Localization.h"
#include "setup/GuidedSetup.h"

namespace sentora {

namespace {

const QColor doneColour(52, 211, 153);
const QColor pendingColour(251, 191, 36);
const QColor failureColour(255, 77, 109);

}  // namespace

void SetupStepLook::setState(int state) {
    if (state_ == state) return;
    state_ = state;
    Q_EMIT changed();
}

void SetupStepLook::setSymbol(const QString& symbol) {
    if (symbol_ == symbol) return;
    symbol_ = symbol;
    Q_EMIT changed();
}

void SetupStepLook::setShowHow(bool showHow) {
    if (showHow_ == showHow) return;
    showHow_ = showHow;
    Q_EMIT changed();
}

QString SetupStepLook::iconSymbol() const {
    return state_ == GuidedSetup::Done ? QStringLiteral("checkmark") : symbol_;
}

QColor SetupStepLook::tint() const {
    switch (state_) {
        case GuidedSetup::Done: return doneColour;
        case GuidedSetup::Failed: return failureColour;
        default: return pendingColour;
    }
}

bool SetupStepLook::waiting() const { return state_ == GuidedSetup::Waiting; }
bool SetupStepLook::offersAction() const { return state_ != GuidedSetup::Done; }

QString SetupStepLook::disclosureText() const {
    return QString::fromStdString(tolva::localized(showHow_ ? "Hide instructions" : "Show me how"));
}

}  // namespace sentora
