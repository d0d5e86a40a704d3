#include "protection/FirewallViewState.h"

#include <QVariantMap>

#include "foundation/Localization.h"
#include "foundation/RawValue.h"
#include "mainwindow/SettingsPickers.h"
#include "protection/OwnBlocklist.h"
#include "protection/ProtectionPageLook.h"
#include "rules/RuleStore.h"
#include "scheduling/Scheduler.h"
#include "threats/IntelService.h"

namespace sentora {
namespace {

QString text(std::string_view value) { return QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size())); }
QString localized(std::string_view key) { return text(tolva::localized(key)); }

}  // namespace

void FirewallViewState::setModel(AppModel* model) {
    if (model_ || !model) return;
    model_ = model;
    // Whoever changes the records (the menu bar, the assistant, a place), the page follows.
    auto& rules = model->rules();
    connect(&rules, &RuleStore::filterSettingsChanged, this, &FirewallViewState::settingsChanged);
    connect(&rules, &RuleStore::appSettingsChanged, this, &FirewallViewState::settingsChanged);
    connect(model, &AppModel::busyChanged, this, &FirewallViewState::settingsChanged);
    connect(&rules, &RuleStore::appSettingsChanged, this, &FirewallViewState::threatsChanged);
    // The page shown last listens; a page gone meanwhile hears nothing.
    QPointer<FirewallViewState> weak(this);
    model->intel().onStatusChanged = [weak] {
        if (weak) Q_EMIT weak->threatsChanged();
    };
    Q_EMIT modelChanged();
    Q_EMIT settingsChanged();
    Q_EMIT threatsChanged();
}

// ---- Protection, modes, kill switch, inspection ----

bool FirewallViewState::firewallOn() const { return model_ && model_->rules().appSettings().firewallEnabled; }

bool FirewallViewState::protectEnabled() const { return model_ && !model_->busy(); }

QString FirewallViewState::protectionIcon() const { return text(protectionCardTexts(firewallOn()).icon); }
QString FirewallViewState::protectionPalette() const { return text(protectionCardTexts(firewallOn()).palette); }
QString FirewallViewState::protectionTitle() const { return localized(protectionCardTexts(firewallOn()).title); }
QString FirewallViewState::protectionSubtitle() const { return localized(protectionCardTexts(firewallOn()).subtitle); }

bool FirewallViewState::hasProfiles() const { return model_ && !model_->rules().appSettings().profiles.empty(); }

QString FirewallViewState::modeSubtitle() const {
    return firewallOn() ? localized("Pick the place that fits. Vigila gets stricter as you go right.")
                        : localized("Turn protection on to choose a mode.");
}

QVariantList FirewallViewState::tiles() const {
    QVariantList tiles;
    if (!model_) return tiles;
    const auto current = model_->rules().filterSettings().securityLevel;
    for (const auto level : tolva::allCases<tolva::SecurityLevel>()) {
        tiles << QVariantMap{{"symbol", text(tolva::symbolName(level))},
                             {"title", text(tolva::title(level))},
                             {"text", text(tolva::summary(level))},
                             {"tint", modeTint(level)},
                             {"selected", level == current}};
    }
    return tiles;
}

bool FirewallViewState::killSwitchOn() const { return model_ && model_->rules().filterSettings().killSwitch; }

QString FirewallViewState::killSwitchPalette() const { return killSwitchOn() ? "rose" : "violet"; }

QString FirewallViewState::killSwitchTitle() const {
    return killSwitchOn() ? localized("The internet is blocked") : localized("Block all internet traffic");
}

QVariantList FirewallViewState::inspection() const {
    QVariantList rows;
    if (!model_) return rows;
    const auto& settings = model_->rules().filterSettings().inspection;
    for (const auto& check : inspectionChecks) {
        rows << QVariantMap{{"symbol", text(check.symbol)},          {"title", localized(check.title)},
                            {"sentence", localized(check.sentence)}, {"label", localized(check.label)},
                            {"help", localized(check.help)},         {"on", settings.*check.flag}};
    }
    return rows;
}

void FirewallViewState::setProtection(bool on) {
    if (model_) model_->setFirewallEnabled(on);
}

void FirewallViewState::selectLevel(int entry) {
    const auto levels = tolva::allCases<tolva::SecurityLevel>();
    if (!model_ || entry < 0 || entry >= static_cast<int>(levels.size())) return;
    // The same commit as the security-mode picker's.
    SettingsPickers(model_->rules(), model_->extensionClient()).applyLevel(levels[static_cast<std::size_t>(entry)]);
}

void FirewallViewState::setKillSwitch(bool on) {
    if (model_) model_->setKillSwitch(on);
}

void FirewallViewState::setInspection(int check, bool on) {
    if (!model_ || check < 0 || check >= static_cast<int>(inspectionChecks.size())) return;
    auto settings = model_->rules().filterSettings();
    settings.inspection.*inspectionChecks[static_cast<std::size_t>(check)].flag = on;
    model_->rules().applyFilterSettings(std::move(settings));
}

// ---- Threat lists ----

bool FirewallViewState::threatDataOn() const { return model_ && model_->intel().threatDataEnabled(); }

bool FirewallViewState::autoBlockOn() const { return model_ && model_->rules().appSettings().autoBlockThreats; }

QString FirewallViewState::domainsChip() const {
    const auto count = model_ ? model_->intel().status().domainCount : 0;
    return text(tolva::localizedFormat("%lld risky websites", {count}));
}

QString FirewallViewState::addressesChip() const {
    const auto count = model_ ? model_->intel().status().addressCount : 0;
    return text(tolva::localizedFormat("%lld risky addresses", {count}));
}

QString FirewallViewState::updatedText() const {
    if (!model_) return {};
    const auto last = model_->intel().status().lastUpdate;
    return last ? text(sentora::updatedText(*last, model_->scheduler().now())) : QString();
}

QString FirewallViewState::errorText() const {
    if (!model_) return {};
    const auto error = model_->intel().status().lastError;
    return error ? text(*error) : QString();
}

bool FirewallViewState::updating() const { return model_ && model_->intel().status().updating; }

void FirewallViewState::setThreatData(bool on) {
    if (model_) model_->intel().setThreatDataEnabled(on);
}

void FirewallViewState::setAutoBlockThreats(bool on) {
    if (model_) model_->intel().setAutoBlockThreats(on);
}

void FirewallViewState::updateThreatLists() {
    if (!model_) return;
    QPointer<AppModel> weak(model_);
    model_->intel().refresh([weak] {
        if (weak) weak->intel().scanApps({});
    });
}

// ---- The own blocklist ----

QString FirewallViewState::blocklistSentence() const {
    return text(OwnBlocklist::countSentence(model_ ? model_->rules().filterSettings().ipBlocklist.size() : 0));
}

bool FirewallViewState::clearEnabled() const { return model_ && !model_->rules().filterSettings().ipBlocklist.empty(); }

QStringList FirewallViewState::chips() const {
    QStringList chips;
    if (!model_) return chips;
    for (const auto& entry : OwnBlocklist::chipEntries(model_->rules().filterSettings().ipBlocklist))
        chips << text(entry);
    return chips;
}

QString FirewallViewState::moreEntries() const {
    return text(OwnBlocklist::moreEntriesLine(model_ ? model_->rules().filterSettings().ipBlocklist.size() : 0));
}

QString FirewallViewState::selfTestStatus() const {
    const bool blocked = model_ && OwnBlocklist::selfTestBlocked(model_->rules().filterSettings().ipBlocklist);
    return text(OwnBlocklist::selfTestStatus(blocked));
}

QString FirewallViewState::selfTestButton() const {
    const bool blocked = model_ && OwnBlocklist::selfTestBlocked(model_->rules().filterSettings().ipBlocklist);
    return text(OwnBlocklist::selfTestButton(blocked));
}

QString FirewallViewState::checkHint() const { return text(OwnBlocklist::checkHint()); }

void FirewallViewState::setBlocklistText(const QString& text) {
    if (text == blocklistText_) return;
    blocklistText_ = text;
    // Typing keeps the last report: it changes only when the user adds again.
    Q_EMIT editorChanged();
}

bool FirewallViewState::addEnabled() const { return OwnBlocklist::hasEntries(blocklistText_.toStdString()); }

QString FirewallViewState::report() const { return text(OwnBlocklist::rejectedReport(rejected_)); }

void FirewallViewState::addToBlocklist() {
    if (!model_) return;
    rejected_ = model_->rules().editFilterList(blocklistText_.toStdString());
    // The lines the user must correct stay with the ones that were read.
    if (rejected_.empty()) blocklistText_.clear();
    Q_EMIT editorChanged();
}

void FirewallViewState::clearBlocklist() {
    if (!model_) return;
    auto settings = model_->rules().filterSettings();
    settings.ipBlocklist.clear();
    model_->rules().applyFilterSettings(std::move(settings));
}

void FirewallViewState::toggleSelfTestAddress() {
    if (model_) model_->toggleBlockedIP(std::string(OwnBlocklist::selfTestAddress));
}

}  // namespace sentora
