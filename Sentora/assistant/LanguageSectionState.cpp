/*
 * Backs a language picker: it maps between picker positions and language codes, writes each choice
 * to the settings and starts the program again on request. The selection is read from the settings
 * once, at construction, and choose keeps it in step with what it writes. While still_ is set,
 * nothing is written and no restart happens.
 */
#include "assistant/LanguageSectionState.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSettings>

#include "assistant/AppLanguageSetting.h"
#include "foundation/Localization.h"
#include "typography/AppLanguage.h"

namespace sentora {
namespace {

bool relaunchThisProgram() {
    QStringList arguments = QCoreApplication::arguments();
    // The first argument is the program's own name, which startDetached takes separately; left in,
    // the new instance would get it as an extra argument.
    if (!arguments.isEmpty()) arguments.removeFirst();
    return QProcess::startDetached(QCoreApplication::applicationFilePath(), arguments);
}

}  // namespace

LanguageSectionState::LanguageSectionState(QObject* parent)
    : LanguageSectionState(std::make_unique<QSettings>(), relaunchThisProgram, parent) {}

// The selection is read through settings_, not the parameter, which has been moved from by then;
// the settings must not be null.
LanguageSectionState::LanguageSectionState(std::unique_ptr<QSettings> settings, Relaunch relaunch, QObject* parent)
    : QObject(parent),
      settings_(std::move(settings)),
      relaunch_(std::move(relaunch)),
      selection_(tolva::AppLanguage::current(AppLanguageSetting::stored(*settings_))) {}

LanguageSectionState::~LanguageSectionState() = default;

QStringList LanguageSectionState::titles() const {
    QStringList titles{QString::fromStdString(tolva::localized("Same as system"))};
    for (const auto& language : tolva::AppLanguage::all())
        titles.push_back(QString::fromStdString(language.displayName()));
    return titles;
}

int LanguageSectionState::current() const {
    if (!selection_) return 0;
    const auto& all = tolva::AppLanguage::all();
    for (std::size_t i = 0; i < all.size(); ++i) {
        // Position 0 belongs to the system's language, so the language at i sits at i + 1. A code
        // missing from the list shows as 0.
        if (all[i].code == *selection_) return static_cast<int>(i) + 1;
    }
    return 0;
}

QString LanguageSectionState::currentTitle() const { return titles().value(current()); }

void LanguageSectionState::setStill(bool still) {
    if (still_ == still) return;
    still_ = still;
    if (still_ && selection_) {
        selection_.reset();
        Q_EMIT currentChanged();
    }
    Q_EMIT stillChanged();
}

void LanguageSectionState::choose(int index) {
    const auto& all = tolva::AppLanguage::all();
    std::optional<std::string> code;
    // With three languages, 1 to 3 pick elements 0 to 2; any other index, negative ones included,
    // means the system's language.
    if (index > 0 && static_cast<std::size_t>(index) <= all.size())
        code = all[static_cast<std::size_t>(index) - 1].code;
    if (!still_) AppLanguageSetting::write(*settings_, code);
    if (selection_ != code) {
        selection_ = code;
        Q_EMIT currentChanged();
    }
    // Set by any choice, even of the entry already selected, and not reset afterwards.
    if (!changed_) {
        changed_ = true;
        Q_EMIT changedChanged();
    }
}

void LanguageSectionState::restart() {
    if (still_) return;
    // Written out first, so that the new process reads the latest choice when it starts.
    settings_->sync();
    if (relaunch_ && relaunch_()) {
        Q_EMIT relaunched();
        return;
    }
    // This instance stays: quitting without a new one would leave the user with no firewall window.
    restartFailure_ = QString::fromStdString(
        tolva::localized("Vigila couldn’t start again. Quit it and open it again to switch languages."));
    Q_EMIT restartFailureChanged();
}

}  // namespace sentora
