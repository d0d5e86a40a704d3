// What the home dashboard, the main window and the menu-bar panel show of the model's state.

#include <QPointer>

#include "assistant/AIEngine.h"
#include "connections/ConnectionStore.h"
#include "foundation/Calendar.h"
#include "foundation/RawValue.h"
#include "rules/RuleStore.h"
#include "scheduling/Scheduler.h"
#include "score/SecurityScore.h"
#include "shell/AppModel.h"
#include "shell/ProtectionSummary.h"
#include "shell/QuarterHourTraffic.h"
#include "wording/MenuBarSummary.h"
#include "wording/ProtectionStatus.h"

namespace sentora {

void AppModel::wireProtectionInputs() {
    // Whoever changes the settings records (the model, the pickers, a place switch), the store
    // tells.
    connect(rules_.get(), &RuleStore::filterSettingsChanged, this, &AppModel::settingsChanged);
    connect(rules_.get(), &RuleStore::appSettingsChanged, this, &AppModel::settingsChanged);
    for (auto input : {&AppModel::extensionCheckChanged, &AppModel::filterCheckChanged, &AppModel::settingsChanged}) {
        connect(this, input, this, &AppModel::protectionChanged);
    }
    // The store's totals are derived from its destinations.
    connect(connections_.get(), &ConnectionStore::hostsChanged, this, &AppModel::protectionChanged);
    QPointer<AppModel> weak(this);
    ai_->onReadyChanged = [weak] {
        if (weak) Q_EMIT weak->protectionChanged();
    };
}

bool AppModel::prerequisitesOk() const {
    return extensionCheck_.kind() == Check::Kind::ok && filterCheck_.kind() == Check::Kind::ok;
}

bool AppModel::firewallEnabled() const { return rules_->appSettings().firewallEnabled; }

bool AppModel::killSwitch() const { return rules_->filterSettings().killSwitch; }

QString AppModel::securityLevelName() const {
    const auto name = tolva::rawValue(rules_->filterSettings().securityLevel);
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

std::string AppModel::mascot() const {
    return ProtectionSummary::mascot(rules_->filterSettings(), rules_->appSettings());
}

std::string AppModel::statusMascot() const {
    return ProtectionSummary::statusMascot(rules_->filterSettings(), rules_->appSettings());
}

tolva::MenuBarSummary::Status AppModel::menuBarStatus() const {
    const auto& filter = rules_->filterSettings();
    // Settings alone would say "Protected" while no filter applies them: the tray and its panel
    // tell what the main window's status tells.
    if (rules_->appSettings().firewallEnabled && !prerequisitesOk()) return tolva::MenuBarSummary::Status::notRunning();
    return tolva::MenuBarSummary::status(rules_->appSettings().firewallEnabled, filter.killSwitch, filter.securityLevel,
                                         connections_->totals().threatsBlocked);
}

tolva::SecurityScore AppModel::securityScore() const {
    return tolva::SecurityScore::compute(ProtectionSummary::scoreInputs(
        prerequisitesOk(), rules_->filterSettings(), rules_->appSettings(), connections_->totals(), ai_->isReady()));
}

tolva::ProtectionStatus AppModel::protectionStatus() const {
    return tolva::protectionStatus(prerequisitesOk(), rules_->appSettings().firewallEnabled,
                                   static_cast<int>(securityScore().value));
}

QString AppModel::protectionStatusName() const {
    const auto name = tolva::rawValue(protectionStatus());
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

int AppModel::securityScoreValue() const { return static_cast<int>(securityScore().value); }

TrafficFigures::WeekGrid AppModel::weekActivityGrid() const {
    auto database = rules_->db();
    if (!database) return {};
    const auto now = context_.scheduler.now();
    const auto sums = QuarterHourTraffic::sums(*database, now.addingSeconds(-TrafficFigures::week), now,
                                               QuarterHourTraffic::Rows::overlapping);
    return TrafficFigures::weekGrid(sums, tolva::Calendar::current());
}

tolva::DailyStats AppModel::dailyStats(tolva::Date day) const {
    const auto calendar = tolva::Calendar::current();
    std::vector<tolva::TrafficSample> sums;
    const auto start = calendar.startOfDay(day);
    if (auto database = rules_->db(); database && start) {
        // Rows that began before the day are not the day's: only those that begin in it count.
        sums = QuarterHourTraffic::sums(*database, *start, day, QuarterHourTraffic::Rows::beginning);
    }
    return TrafficFigures::dailyStats(sums, rules_->rules(), day, calendar);
}

}  // namespace sentora
