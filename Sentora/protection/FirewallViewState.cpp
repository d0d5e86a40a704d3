/*
 * Feeds a QML page with ready-to-show texts, flags and lists, and hands the actions of its
 * controls to the services behind it. The getters read those services through QPointers on each
 * call and fall back to off, empty, zero or the "not on" wording while a service is unset or
 * destroyed. Controls write to the rule store, the firewall or the threat service, whose signals
 * are relayed as settingsChanged or threatsChanged so that the page reads again. The services may
 * be set in any order. Only the editor text and the rejected lines are kept here, announced by
 * editorChanged.
 */
#include "protection/FirewallViewState.h"

#include <QVariantMap>

#include "firewall/Firewall.h"
#include "foundation/Localization.h"
#include "foundation/RawValue.h"
#include "intel/IntelService.h"
#include "mainwindow/SettingsPickers.h"
#include "protection/OwnBlocklist.h"
#include "protection/ProtectionPageLook.h"
#include "rules/RuleStore.h"
#include "scheduling/Scheduler.h"

namespace sentora {
namespace {

// The size is passed along because a string_view need not end in a null byte.
QString text(std::string_view value) { return QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size())); }
QString localized(std::string_view key) { return text(tolva::localized(key)); }

}  // namespace

void FirewallViewState::setFirewall(Firewall* firewall) {
    // The first non-null service wins, so its signals are not connected twice. The QPointer turns
    // null when the service is destroyed, and only then is another accepted.
    if (firewall_ || !firewall) return;
    firewall_ = firewall;
    // protectEnabled depends on busy(), so a change of it must make the settings group be read
    // again.
    connect(firewall, &Firewall::busyChanged, this, &FirewallViewState::settingsChanged);
    Q_EMIT servicesChanged();
    // Bindings read before the service arrived hold the fallback values; this makes them ask
    // again.
    Q_EMIT settingsChanged();
}

void FirewallViewState::setRules(RuleStore* rules) {
    if (rules_ || !rules) return;
    rules_ = rules;
    // Whoever changes the records (the menu bar, the assistant, a place), the page follows.
    connect(rules, &RuleStore::filterSettingsChanged, this, &FirewallViewState::settingsChanged);
    connect(rules, &RuleStore::appSettingsChanged, this, &FirewallViewState::settingsChanged);
    // App settings feed both groups: firewallOn and hasProfiles belong to settingsChanged,
    // autoBlockOn to threatsChanged.
    connect(rules, &RuleStore::appSettingsChanged, this, &FirewallViewState::threatsChanged);
    Q_EMIT servicesChanged();
    Q_EMIT settingsChanged();
    Q_EMIT threatsChanged();
}

void FirewallViewState::setIntel(IntelService* intel) {
    if (intel_ || !intel) return;
    intel_ = intel;
    connect(intel, &IntelService::statusChanged, this, &FirewallViewState::threatsChanged);
    Q_EMIT servicesChanged();
    Q_EMIT threatsChanged();
}

// The scheduler only supplies the current time for updatedText, so none of its signals is relayed.
// That text is empty until both it and the threat service are set, hence the threatsChanged.
void FirewallViewState::setScheduler(Scheduler* scheduler) {
    if (scheduler_ || !scheduler) return;
    scheduler_ = scheduler;
    Q_EMIT servicesChanged();
    Q_EMIT threatsChanged();
}

// ---- Protection, modes, kill switch, inspection ----

bool FirewallViewState::firewallOn() const { return rules_ && rules_->appSettings().firewallEnabled; }

bool FirewallViewState::protectEnabled() const { return firewall_ && !firewall_->busy(); }

// The four card getters pick from the same protectionCardTexts record, chosen by firewallOn. Icon
// and palette are passed on as they are, while title and subtitle are keys to localize.
QString FirewallViewState::protectionIcon() const { return text(protectionCardTexts(firewallOn()).icon); }
QString FirewallViewState::protectionPalette() const { return text(protectionCardTexts(firewallOn()).palette); }
QString FirewallViewState::protectionTitle() const { return localized(protectionCardTexts(firewallOn()).title); }
QString FirewallViewState::protectionSubtitle() const { return localized(protectionCardTexts(firewallOn()).subtitle); }

bool FirewallViewState::hasProfiles() const { return rules_ && !rules_->appSettings().profiles.empty(); }

QString FirewallViewState::modeSubtitle() const {
    return firewallOn() ? localized("Pick the place that fits. Vigila gets stricter as you go right.")
                        : localized("Turn protection on to choose a mode.");
}

QVariantList FirewallViewState::tiles() const {
    QVariantList tiles;
    if (!rules_) return tiles;
    const auto current = rules_->filterSettings().securityLevel;
    // selectLevel turns a tile's index back into a level through the same allCases order, so tiles
    // must not be sorted or filtered here alone.
    for (const auto level : tolva::allCases<tolva::SecurityLevel>()) {
        tiles << QVariantMap{{"symbol", text(tolva::symbolName(level))},
                             {"title", text(tolva::title(level))},
                             {"text", text(tolva::summary(level))},
                             {"tint", modeTint(level)},
                             {"selected", level == current}};
    }
    return tiles;
}

bool FirewallViewState::killSwitchOn() const { return rules_ && rules_->filterSettings().killSwitch; }

QString FirewallViewState::killSwitchPalette() const { return killSwitchOn() ? "rose" : "violet"; }

QString FirewallViewState::killSwitchTitle() const {
    return killSwitchOn() ? localized("The internet is blocked") : localized("Block all internet traffic");
}

QVariantList FirewallViewState::inspection() const {
    QVariantList rows;
    if (!rules_) return rows;
    const auto& settings = rules_->filterSettings().inspection;
    // Each table entry carries a pointer to its own bool in the inspection settings, so the row's
    // state is read without a case per check. The row's position is the index setInspection
    // expects.
    for (const auto& check : inspectionChecks) {
        rows << QVariantMap{{"symbol", text(check.symbol)},          {"title", localized(check.title)},
                            {"sentence", localized(check.sentence)}, {"label", localized(check.label)},
                            {"help", localized(check.help)},         {"on", settings.*check.flag}};
    }
    return rows;
}

// Nothing is emitted here: firewallOn reads the rule store, so the page follows once the store
// reports changed app settings.
void FirewallViewState::setProtection(bool on) {
    if (firewall_) firewall_->setFirewallEnabled(on);
}

void FirewallViewState::selectLevel(int entry) {
    const auto levels = tolva::allCases<tolva::SecurityLevel>();
    // The index comes from QML, so it is checked while still signed; a negative one would become a
    // huge size_t after the cast.
    if (!rules_ || entry < 0 || entry >= static_cast<int>(levels.size())) return;
    // The same commit as the security-mode picker's.
    SettingsPickers(*rules_).applyLevel(levels[static_cast<std::size_t>(entry)]);
}

void FirewallViewState::setKillSwitch(bool on) {
    if (firewall_) firewall_->setKillSwitch(on);
}

void FirewallViewState::setInspection(int check, bool on) {
    if (!rules_ || check < 0 || check >= static_cast<int>(inspectionChecks.size())) return;
    // A copy of the whole filter settings is changed in one flag and handed back, so the other
    // settings keep their current values. Taking the copy right before applying it keeps it from
    // carrying stale ones.
    auto settings = rules_->filterSettings();
    settings.inspection.*inspectionChecks[static_cast<std::size_t>(check)].flag = on;
    rules_->applyFilterSettings(std::move(settings));
}

// ---- Threat lists ----

bool FirewallViewState::threatDataOn() const { return intel_ && intel_->threatDataEnabled(); }

bool FirewallViewState::autoBlockOn() const { return rules_ && rules_->appSettings().autoBlockThreats; }

// Without a threat service the chip counts 0 rather than being empty.
QString FirewallViewState::domainsChip() const {
    const auto count = intel_ ? intel_->status().domainCount : 0;
    return text(tolva::localizedFormat("%lld risky websites", {count}));
}

QString FirewallViewState::addressesChip() const {
    const auto count = intel_ ? intel_->status().addressCount : 0;
    return text(tolva::localizedFormat("%lld risky addresses", {count}));
}

QString FirewallViewState::updatedText() const {
    if (!intel_ || !scheduler_) return {};
    const auto last = intel_->status().lastUpdate;
    // The qualifier picks the free function; unqualified, the name would find this member. There
    // is no text until a last update is known.
    return last ? text(sentora::updatedText(*last, scheduler_->now())) : QString();
}

QString FirewallViewState::errorText() const {
    if (!intel_) return {};
    const auto error = intel_->status().lastError;
    return error ? text(*error) : QString();
}

bool FirewallViewState::updating() const { return intel_ && intel_->status().updating; }

void FirewallViewState::setThreatData(bool on) {
    if (intel_) intel_->setThreatDataEnabled(on);
}

void FirewallViewState::setAutoBlockThreats(bool on) {
    if (intel_) intel_->setAutoBlockThreats(on);
}

void FirewallViewState::updateThreatLists() {
    if (!intel_) return;
    QPointer<IntelService> weak(intel_);
    // The callback captures the service and not this object, so it stays valid if the page is
    // destroyed first. If the service itself is gone, the scan is skipped.
    intel_->refresh([weak] {
        if (weak) weak->scanApps({});
    });
}

// ---- The own blocklist ----

QString FirewallViewState::blocklistSentence() const {
    return text(OwnBlocklist::countSentence(rules_ ? rules_->filterSettings().ipBlocklist.size() : 0));
}

bool FirewallViewState::clearEnabled() const { return rules_ && !rules_->filterSettings().ipBlocklist.empty(); }

// Holds only the entries chipEntries lets through; moreEntries counts the rest from the same list.
QStringList FirewallViewState::chips() const {
    QStringList chips;
    if (!rules_) return chips;
    for (const auto& entry : OwnBlocklist::chipEntries(rules_->filterSettings().ipBlocklist)) chips << text(entry);
    return chips;
}

QString FirewallViewState::moreEntries() const {
    return text(OwnBlocklist::moreEntriesLine(rules_ ? rules_->filterSettings().ipBlocklist.size() : 0));
}

// Status and button both derive from the same lookup in the blocklist, so they agree; without a
// rule store both read as not blocked.
QString FirewallViewState::selfTestStatus() const {
    const bool blocked = rules_ && OwnBlocklist::selfTestBlocked(rules_->filterSettings().ipBlocklist);
    return text(OwnBlocklist::selfTestStatus(blocked));
}

QString FirewallViewState::selfTestButton() const {
    const bool blocked = rules_ && OwnBlocklist::selfTestBlocked(rules_->filterSettings().ipBlocklist);
    return text(OwnBlocklist::selfTestButton(blocked));
}

QString FirewallViewState::checkHint() const { return text(OwnBlocklist::checkHint()); }

void FirewallViewState::setBlocklistText(const QString& text) {
    // An unchanged text emits nothing, which ends the echo when the editor is bound both ways. The
    // parameter hides the text() helper in this function.
    if (text == blocklistText_) return;
    blocklistText_ = text;
    // Typing keeps the last report: it changes only when the user adds again.
    Q_EMIT editorChanged();
}

bool FirewallViewState::addEnabled() const { return OwnBlocklist::hasEntries(blocklistText_.toStdString()); }

QString FirewallViewState::report() const { return text(OwnBlocklist::rejectedReport(rejected_)); }

void FirewallViewState::addToBlocklist() {
    if (!rules_) return;
    // Each attempt replaces the previous report. With one unreadable line among three, the report
    // names that line and the editor keeps its whole text.
    rejected_ = rules_->editFilterList(blocklistText_.toStdString());
    // The lines the user must correct stay with the ones that were read.
    if (rejected_.empty()) blocklistText_.clear();
    // Emitted even when the text stays, since the report may have changed.
    Q_EMIT editorChanged();
}

void FirewallViewState::clearBlocklist() {
    if (!rules_) return;
    // Only the blocklist is emptied in the copy; the remaining filter settings go back as they
    // were.
    auto settings = rules_->filterSettings();
    settings.ipBlocklist.clear();
    rules_->applyFilterSettings(std::move(settings));
}

void FirewallViewState::toggleSelfTestAddress() {
    // No direction is passed, and the new state is read back from the rule store's blocklist.
    if (firewall_) firewall_->toggleBlockedIP(std::string(OwnBlocklist::selfTestAddress));
}

Firewall* FirewallViewState::firewall() const { return firewall_; }

RuleStore* FirewallViewState::rules() const { return rules_; }

IntelService* FirewallViewState::intel() const { return intel_; }

Scheduler* FirewallViewState::scheduler() const { return scheduler_; }

}  // namespace sentora
