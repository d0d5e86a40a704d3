/*
 * Joins the command centre, the AI engine and the rule store into one set of values for the ask
 * box. Little is stored here besides the typed text: plan, message, status and mode are read from
 * those objects on each call, and their change signals are passed on so that bindings read again.
 * The three are held as guarded pointers that turn null when the object is destroyed, so the
 * getters have a fallback for each.
 */
#include "controlcenter/AskBoxState.h"

#include <QLocale>
#include <cmath>

#include "foundation/ByteCount.h"
#include "foundation/Localization.h"
#include "rules/RuleStore.h"

namespace sentora {
namespace {

QString qtext(const std::string& value) { return QString::fromStdString(value); }

}  // namespace

void AskBoxState::setCommandCenter(CommandCenter* commands) {
    // While a command centre is set, another one or null is ignored here; replacing it takes
    // attach().
    if (commands_ || !commands) return;
    attach(*commands);
}

void AskBoxState::attach(CommandCenter& commands) {
    // Without this, the former command centre would go on triggering updates, and attaching the
    // same one twice would signal each change twice.
    if (commands_) disconnect(commands_, nullptr, this, nullptr);
    commands_ = &commands;
    connect(&commands, &CommandCenter::changed, this, &AskBoxState::commandCenterChanged);
    Q_EMIT commandCenterChanged();
}

void AskBoxState::setAI(AIEngine* ai) {
    if (ai_ == ai) return;
    if (ai_) disconnect(ai_, nullptr, this, nullptr);
    ai_ = ai;
    if (ai_) connect(ai_, &AIEngine::stateChanged, this, &AskBoxState::aiStateChanged);
    Q_EMIT aiChanged();
    // The status properties notify through this signal rather than aiChanged, so a new engine must
    // raise both.
    Q_EMIT aiStateChanged();
}

void AskBoxState::setRules(RuleStore* rules) {
    if (rules_ == rules) return;
    if (rules_) disconnect(rules_, nullptr, this, nullptr);
    rules_ = rules;
    if (rules_) {
        connect(rules_, &RuleStore::filterSettingsChanged, this, &AskBoxState::modeChanged);
        // Whether the assistant is on decides the status line in one state.
        connect(rules_, &RuleStore::appSettingsChanged, this, &AskBoxState::aiStateChanged);
    }
    Q_EMIT rulesChanged();
    Q_EMIT modeChanged();
    Q_EMIT aiStateChanged();
}

void AskBoxState::setText(const QString& value) {
    if (text_ == value) return;
    text_ = value;
    Q_EMIT textChanged();
}

QString AskBoxState::planSummary() const { return commands_ ? commands_->planSummary() : QString(); }

QStringList AskBoxState::planDetails() const { return commands_ ? commands_->planDetails() : QStringList(); }

// hasPlan() has to come first: it checks both the command centre and the pending plan before they
// are dereferenced.
bool AskBoxState::planUsedAI() const { return hasPlan() && commands_->pending()->usedAI; }

QString AskBoxState::message() const { return commands_ ? commands_->messageText() : QString(); }

QStringList AskBoxState::chipTitles() const {
    QStringList titles;
    for (const auto& chip : chips) titles.push_back(qtext(tolva::localized(chip.title)));
    return titles;
}

QStringList AskBoxState::chipSymbols() const {
    QStringList symbols;
    for (const auto& chip : chips) symbols.push_back(QString::fromLatin1(chip.symbol));
    return symbols;
}

AskBoxState::Status AskBoxState::status() const {
    if (!ai_) return Status::Nothing;
    switch (ai_->stateKind()) {
        case AIEngine::StateKind::downloading: return Status::Downloading;
        case AIEngine::StateKind::failed: return Status::Failed;
        case AIEngine::StateKind::loading: return Status::Loading;
        case AIEngine::StateKind::ready: return Status::Ready;
        case AIEngine::StateKind::unsupported: return Status::Unsupported;
        case AIEngine::StateKind::notInstalled:
            // The offer to add the AI shows when the assistant is off in the settings, and also
            // when there is no rule store to ask.
            return rules_ && rules_->appSettings().aiEnabled ? Status::Nothing : Status::AddAI;
    }
    return Status::Nothing;
}

QString AskBoxState::statusText() const {
    switch (status()) {
        case Status::Downloading: {
            // Rounds to whole percent before formatting: a progress of 0.426 becomes 42.6, shown
            // as 43%. The number takes the default locale's digits, while the sign is appended as
            // it is.
            const auto percent = QLocale().toString(static_cast<int>(std::lround(statusProgress() * 100))) + u'%';
            return qtext(tolva::localizedFormat("Downloading %@… %@", {"Gemma 4 E2B", percent.toStdString()}));
        }
        case Status::Failed:
            return qtext(tolva::localizedFormat("AI unavailable: %@", {ai_->stateMessage().toStdString()}));
        case Status::Loading: return qtext(tolva::localized("Loading the AI…"));
        case Status::Ready: return qtext(tolva::localized("AI ready · runs only on this computer"));
        case Status::Unsupported:
            return qtext(tolva::localized("On this computer, the AI runs through Ollama. Follow the steps below."));
        case Status::AddAI:
            return qtext(tolva::localized("Understands simple orders. Add the on-device AI to understand anything."));
        case Status::Nothing: break;
    }
    return {};
}

double AskBoxState::statusProgress() const { return ai_ ? ai_->stateProgress() : 0; }

QString AskBoxState::addAITitle() const {
    return qtext(
        tolva::localizedFormat("Add AI (%@, stays on this computer)", {tolva::fileSizeText(onDeviceModelBytes)}));
}

bool AskBoxState::showsGuide() const { return ai_ && !ai_->isTranslated() && !ai_->isReady(); }

QString AskBoxState::level() const {
    return rules_ ? QString::fromUtf8(tolva::rawValue(rules_->filterSettings().securityLevel)) : QStringLiteral("home");
}

bool AskBoxState::killSwitch() const { return rules_ && rules_->filterSettings().killSwitch; }

// Leaves the text in the field, so the order can be corrected or sent again; apply() is what
// empties it.
void AskBoxState::send() {
    if (!commands_ || !canSend()) return;
    commands_->submit(text_.toStdString());
}

void AskBoxState::apply() {
    if (!commands_) return;
    commands_->apply();
    setText({});
}

void AskBoxState::cancel() {
    if (commands_) commands_->cancel();
}

// With the four chips, index 0 fills in "block " (localized) and returns true, so the user can
// type the rest. Index 2 fills in a whole order, sends it and returns false. An index of -1 or 4
// returns false and leaves the field as it was.
bool AskBoxState::useChip(int index) {
    if (index < 0 || index >= static_cast<int>(std::size(chips))) return false;
    const Chip& chip = chips[index];
    setText(qtext(tolva::localized(chip.fill)));
    if (!chip.run) return true;
    send();
    return false;
}

}  // namespace sentora
