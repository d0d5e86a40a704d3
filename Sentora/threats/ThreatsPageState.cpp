/*
 * Turns what the services hold into the strings, maps and lists the QML page binds to. Getters
 * read the services anew, and change signals tell the page when to ask again; the state kept here
 * is the typed key, its error and whether the services are being followed. The services come in
 * one by one through setters, and follow() does the wiring once the four that ready() asks for are
 * there. Until then the getters that need all four give empty results, while others work from a
 * single service. Actions are passed on to the services.
 */
#include "threats/ThreatsPageState.h"

#include <QLocale>

#include "activity/ActivityRowTexts.h"
#include "activity/DestinationTexts.h"
#include "activity/HostMenu.h"
#include "connections/ConnectionStore.h"
#include "foundation/Calendar.h"
#include "foundation/Localization.h"
#include "geo/CountryFlag.h"
#include "intel/AppVulns.h"
#include "intel/Finding.h"
#include "intel/IntelService.h"
#include "naming/FriendlyAppName.h"
#include "navigation/Navigation.h"
#include "protection/ProtectionPageLook.h"
#include "risk/FrameworkRef.h"
#include "rules/RuleStore.h"
#include "scheduling/Scheduler.h"
#include "threats/NVD.h"
#include "threats/ThreatTexts.h"
#include "threats/ThreatTimeline.h"
#include "wording/TimeGroup.h"

namespace sentora {
namespace {

QString text(std::string_view value) { return QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size())); }
QString localized(std::string_view key) { return text(tolva::localized(key)); }

// The title is a localization key and is looked up here; the subtitle must come already localized,
// since callers pick the sentence or fill in its number first.
QVariantMap card(const char* palette, std::string_view title, std::string_view subtitle) {
    return {{"palette", palette}, {"title", localized(title)}, {"subtitle", text(subtitle)}};
}

// A flagged destination as the Activity card shows it, with what the threat card adds.
QVariantMap findingCard(const Finding& finding, const tolva::Calendar& calendar, const QLocale& locale,
                        const tolva::Locale& language) {
    // host.app is read unchecked for the signature flag, so a finding must carry its app. A
    // missing country becomes an empty string, which keeps the key present in the map.
    const auto& host = finding.host;
    const auto app = DestinationTexts::appName(host);
    const auto destination = DestinationTexts::displayName(host, language);
    const auto verdict = ThreatTexts::cardVerdict(host);
    return {
        {"appKey", text(host.key.appKey)},
        {"remote", text(host.key.remote)},
        {"app", text(app)},
        {"signatureInvalid", host.app->signatureInvalid},
        {"destination", text(destination)},
        {"country", text(host.country().value_or(""))},
        {"verdict", verdict},
        {"reason", text(tolva::RiskReport::headline(finding.report.level, finding.report.factors))},
        {"reasonSymbol", "exclamationmark.triangle"},
        {"mascots", QStringList{}},
        {"time", text(ActivityRowTexts::clockTime(host.lastSeen, calendar))},
        {"spoken", text(ActivityRowTexts::spokenSummary(app, destination, verdict.toStdString()))},
        {"hasReport", true},
        {"pillText", text(ThreatTexts::riskPillText(finding.report, locale))},
        {"pillTint", ThreatTexts::riskTint(finding.report.level)},
    };
}

QVariantMap flawLine(const tolva::CVERecord& record, const QLocale& locale) {
    const auto link = tolva::NVD::detailURL(record.id);
    return {{"id", text(record.id)},
            {"url", link ? text(link->string()) : QString()},
            {"exploited", record.knownExploited},
            {"summary", text(record.summary)},
            {"score", ThreatTexts::scoreText(record.score, locale)}};
}

}  // namespace

// The first service that isn't null is kept, and later calls do nothing while it lives. The other
// setters work the same way. Those of the four needed services each end in follow(), so they may
// be called in any order.
void ThreatsPageState::setIntel(IntelService* intel) {
    if (intel_ || !intel) return;
    intel_ = intel;
    Q_EMIT servicesChanged();
    follow();
}

void ThreatsPageState::setConnections(ConnectionStore* connections) {
    if (connections_ || !connections) return;
    connections_ = connections;
    Q_EMIT servicesChanged();
    follow();
}

void ThreatsPageState::setRules(RuleStore* rules) {
    if (rules_ || !rules) return;
    rules_ = rules;
    Q_EMIT servicesChanged();
    follow();
}

void ThreatsPageState::setScheduler(Scheduler* scheduler) {
    if (scheduler_ || !scheduler) return;
    scheduler_ = scheduler;
    Q_EMIT servicesChanged();
    follow();
}

// No call to follow(): navigation is not part of ready(), and the actions that use it test it
// themselves.
void ThreatsPageState::setNavigation(Navigation* navigation) {
    if (navigation_ || !navigation) return;
    navigation_ = navigation;
    Q_EMIT servicesChanged();
}

bool ThreatsPageState::ready() const { return intel_ && connections_ && rules_ && scheduler_; }

// Connects the services' signals once all four are set. following_ lets this happen a single time;
// a second pass would connect each signal again and make the page read everything twice per
// change.
void ThreatsPageState::follow() {
    if (!ready() || following_) return;
    following_ = true;
    // Europe is not in here, because its card and rows read nothing but the connection store.
    const auto everything = [this] {
        Q_EMIT findingsChanged();
        Q_EMIT appsChanged();
        Q_EMIT dataChanged();
        Q_EMIT keyChanged();
    };
    connect(intel_, &IntelService::judgementsChanged, this, &ThreatsPageState::findingsChanged);
    connect(intel_, &IntelService::vulnerabilitiesChanged, this, &ThreatsPageState::appsChanged);
    // The status feeds several blocks at once: the scanning flag of the apps, the counters and
    // texts of the data card, and the title of the key button.
    connect(intel_, &IntelService::statusChanged, this, everything);
    connect(connections_, &ConnectionStore::hostsChanged, this, &ThreatsPageState::findingsChanged);
    connect(connections_, &ConnectionStore::hostsChanged, this, &ThreatsPageState::europeChanged);
    connect(rules_, &RuleStore::appSettingsChanged, this, everything);
    // Block reasons of the stories come from the rules.
    connect(rules_, &RuleStore::rulesChanged, this, &ThreatsPageState::findingsChanged);
    // Values read before the services were complete came out empty or at defaults, so each block
    // is announced once now.
    everything();
    Q_EMIT europeChanged();
}

// ---- Findings ----

QVariantList ThreatsPageState::findingGroups() const {
    QVariantList groups;
    if (!ready()) return groups;
    auto findings = intel_->findings(200);
    // Cut before sorting by time: of 55 findings the first 40 in the service's own order stay, and
    // a newer one further down is left out.
    if (findings.size() > shownFindings) findings.resize(shownFindings);
    const auto calendar = tolva::Calendar::current();
    // One reading of the clock serves all cards, so two cards cannot be grouped by different
    // moments.
    const tolva::TimeGroupBounds bounds(scheduler_->now(), calendar);
    const QLocale locale;
    const auto language = tolva::Locale::current();
    // Newest first, in groups that are newest first too.
    std::ranges::stable_sort(findings,
                             [](const Finding& a, const Finding& b) { return a.host.lastSeen > b.host.lastSeen; });
    // Walks the groups in their fixed order and picks the matching findings out of the sorted
    // list, so cards stay newest first inside a group. Groups without cards are dropped.
    for (const auto group : tolva::allTimeGroups) {
        QVariantList cards;
        for (const auto& finding : findings) {
            if (bounds.groupOf(finding.host.lastSeen) == group)
                cards << findingCard(finding, calendar, locale, language);
        }
        if (cards.isEmpty()) continue;
        groups << QVariantMap{{"title", text(tolva::title(group))}, {"count", cards.size()}, {"cards", cards}};
    }
    return groups;
}

bool ThreatsPageState::hasFindings() const { return ready() && !intel_->findings(1).empty(); }

// Looks the host up afresh and builds its story from the current report and rules. A host the
// store does not know gives an empty list.
QVariantList ThreatsPageState::timeline(const QString& appKey, const QString& remote) const {
    QVariantList steps;
    if (!ready()) return steps;
    const HostKey key{appKey.toStdString(), remote.toStdString()};
    const auto* host = connections_->host(key);
    if (!host) return steps;
    const auto report = intel_->riskReport(*host);
    const auto badge = rules_->blockReasonBadge(host->lastRuleID);
    const auto made =
        ThreatTimeline::steps(*host, report, connections_->hosts(), badge ? std::optional(badge->text) : std::nullopt,
                              tolva::Locale::current());
    const QLocale locale;
    for (std::size_t i = 0; i < made.size(); ++i) {
        const auto& step = made[i];
        QStringList bullets;
        for (const auto& bullet : step.bullets) bullets << text(bullet);
        // nextColor looks one step ahead, and the last step uses its own: step 0 in textSecondary
        // gets lavender, step 3 keeps red or green. The warning signs have no time, so theirs is
        // an empty string.
        steps << QVariantMap{
            {"symbol", text(step.symbol)},
            {"color", text(step.color)},
            {"nextColor", text(i + 1 < made.size() ? made[i + 1].color : step.color)},
            {"title", text(step.title)},
            {"detail", text(step.detail.value_or(""))},
            {"bullets", bullets},
            {"time", step.time ? ThreatTexts::dayAndTime(*step.time, locale) : QString()},
            {"last", i + 1 == made.size()},
        };
    }
    return steps;
}

// The host is looked up again by its key, so an entry chosen for a host that has gone does
// nothing. An entry name not listed here ends in nullopt and changes nothing either.
void ThreatsPageState::hostMenu(const QString& entry, const QString& appKey, const QString& remote) {
    if (!ready()) return;
    const auto* host = connections_->host(HostKey{appKey.toStdString(), remote.toStdString()});
    if (!host) return;
    if (entry == "showOnGlobe") {
        // Selected before the page is asked for, so the choice is in place by then. Without
        // navigation the selection is still made.
        connections_->setSelectedHost(host->key);
        if (navigation_) navigation_->setPageRequest(PageRequest{Page::globe});
        return;
    }
    const auto kind = entry == "denyHost"            ? std::optional(HostMenu::Entry::denyHost)
                      : entry == "allowHost"         ? std::optional(HostMenu::Entry::allowHost)
                      : entry == "blockIPForAllApps" ? std::optional(HostMenu::Entry::blockIPForAllApps)
                                                     : std::nullopt;
    if (kind) (void)rules_->upsert(HostMenu::rule(*kind, *host, scheduler_->now()));
}

void ThreatsPageState::investigate(const QString& appKey, const QString& remote) {
    if (navigation_) navigation_->investigate(appKey.toStdString(), remote.toStdString());
}

void ThreatsPageState::investigateFirst() {
    if (!ready() || !navigation_) return;
    // Takes the head of the service's own order, which need not be the first card on the page,
    // since findingGroups() sorts by time.
    const auto first = intel_->findings(1);
    if (!first.empty()) navigation_->investigate(first.front().host.key.appKey, first.front().host.key.remote);
}

// ---- Apps with known flaws ----

QVariantMap ThreatsPageState::appsCard() const {
    // Flawed apps give the amber card. Otherwise it is emerald, and its subtitle depends on
    // whether threat data is on, because without that data there is nothing to check the apps
    // against.
    if (ready() && !intel_->vulnerableApps().empty()) {
        return card(
            "amber", "Apps that need an update",
            tolva::localized("These versions have known security flaws. Updating each app to its latest version "
                             "usually fixes them."));
    }
    return card(
        "emerald", "Your apps look up to date",
        tolva::localized(threatDataOn()
                             ? "None of the apps Vigila has seen has a known security flaw in its current version."
                             : "Turn on threat data below to check your apps for known security flaws."));
}

QVariantList ThreatsPageState::vulnerableApps() const {
    QVariantList rows;
    if (!ready()) return rows;
    const QLocale locale;
    for (const auto& vulns : intel_->vulnerableApps()) {
        QVariantList flaws;
        // Only the rows are cut to listedFlaws. The title, the counts and the exploited mark are
        // made from the whole record, so they may speak of more flaws than are listed.
        for (std::size_t i = 0; i < vulns.cves.size() && i < ThreatTexts::listedFlaws; ++i) {
            flaws << flawLine(vulns.cves[i], locale);
        }
        rows << QVariantMap{{"appKey", text(vulns.appKey)},
                            {"app", text(tolva::FriendlyAppName::name(vulns.app))},
                            {"title", text(ThreatTexts::vulnerableAppTitle(vulns))},
                            {"counts", text(ThreatTexts::flawCountSentence(vulns))},
                            {"exploited", vulns.exploitedCount() > 0},
                            {"flaws", flaws}};
    }
    return rows;
}

bool ThreatsPageState::scanning() const { return intel_ && intel_->status().scanningApps; }

// ---- Usage data leaving Europe ----

QVariantMap ThreatsPageState::europeCard() const {
    const auto count = connections_ ? ThreatTexts::usageDataLeavingEurope(connections_->hosts()).size() : 0;
    if (count == 0) {
        return card(
            "emerald", "Your usage data stays in Europe",
            tolva::localized("No app was seen sending tracking data outside the EU and countries with equivalent "
                             "privacy law."));
    }
    return card(
        "purple", "Usage data leaving Europe",
        tolva::localizedFormat("%lld tracking destinations outside the EU and countries with equivalent privacy "
                               "law. Blocking them doesn't break the apps.",
                               {static_cast<long long>(count)}));
}

QVariantList ThreatsPageState::europeRows() const {
    QVariantList rows;
    if (!connections_) return rows;
    const auto language = tolva::Locale::current();
    const auto leaving = ThreatTexts::usageDataLeavingEurope(connections_->hosts());
    for (std::size_t i = 0; i < leaving.size() && i < ThreatTexts::europeRows; ++i) {
        const auto& host = *leaving[i];
        // geo is read unchecked, which relies on usageDataLeavingEurope() returning hosts that
        // have a location. The country itself may be missing and then becomes an empty string.
        const auto country = host.geo->country.value_or("");
        const auto name = tolva::CountryFlag::name(country, language);
        rows << QVariantMap{{"appKey", text(host.key.appKey)},
                            {"remote", text(host.key.remote)},
                            {"app", text(tolva::FriendlyAppName::name(*host.app))},
                            {"to", text(tolva::localizedFormat("to %@", {host.title()}))},
                            {"country", text(country)},
                            {"countryName", name ? text(*name) : localized("Unknown")}};
    }
    return rows;
}

QString ThreatsPageState::cnilURL() const { return text(tolva::FrameworkRef::cnilTransfer().url.string()); }

// ---- The threat data card ----

bool ThreatsPageState::threatDataOn() const { return intel_ && intel_->threatDataEnabled(); }

bool ThreatsPageState::autoBlockOn() const { return rules_ && rules_->appSettings().autoBlockThreats; }

QVariantList ThreatsPageState::counters() const {
    QVariantList chips;
    const auto status = intel_ ? intel_->status() : IntelService::Status{};
    for (const auto& [title, symbol] :
         ThreatTexts::counterChips(status.domainCount, status.addressCount, status.torExitCount, status.proxyRangeCount,
                                   status.exploitedCount)) {
        chips << QVariantMap{{"title", text(title)}, {"symbol", text(symbol)}};
    }
    return chips;
}

QString ThreatsPageState::updatedText() const {
    if (!intel_ || !scheduler_) return {};
    const auto last = intel_->status().lastUpdate;
    // The namespace is spelled out because the member of the same name hides the free function.
    return last ? text(sentora::updatedText(*last, scheduler_->now())) : QString();
}

QString ThreatsPageState::errorText() const {
    const auto error = intel_ ? intel_->status().lastError : std::nullopt;
    return error ? text(*error) : QString();
}

bool ThreatsPageState::updating() const { return intel_ && intel_->status().updating; }

// Off while an update runs, so the control cannot start a second one; updateNow() makes no such
// test itself.
bool ThreatsPageState::updateEnabled() const { return threatDataOn() && !updating(); }

// Nothing is emitted here: the page reads the switch again when the service reports a status
// change.
void ThreatsPageState::setThreatData(bool on) {
    if (intel_) intel_->setThreatDataEnabled(on);
}

// Set through the intel service but read back from the rule store's settings, so autoBlockOn()
// follows appSettingsChanged.
void ThreatsPageState::setAutoBlockThreats(bool on) {
    if (intel_) intel_->setAutoBlockThreats(on);
}

void ThreatsPageState::updateNow() {
    if (!intel_) return;
    // The refresh may finish after the service is gone, so the callback holds a weak pointer. The
    // scan is started from the callback and so comes after the refresh, not beside it.
    QPointer<IntelService> weak(intel_);
    intel_->refresh([weak] {
        if (weak) weak->scanApps({});
    });
}

// Equal text is dropped, so a two-way binding with the field does not signal back and forth.
void ThreatsPageState::setKeyText(const QString& text) {
    if (text == keyText_) return;
    keyText_ = text;
    Q_EMIT keyChanged();
}

QString ThreatsPageState::keyButtonTitle() const {
    return text(ThreatTexts::keyButtonTitle(intel_ && intel_->status().safeBrowsingKeyStored));
}

void ThreatsPageState::saveKey() {
    if (!intel_ || keyText_.isEmpty()) return;
    // Exactly as typed: a key is never trimmed.
    const auto saved = intel_->setSafeBrowsingKey(keyText_.toStdString());
    // A success clears an earlier error. The typed text is dropped either way, so after a failure
    // the key has to be entered again. One signal then covers the text, the error and the button.
    keyError_ = saved ? QString() : text(saved.error());
    keyText_.clear();
    Q_EMIT keyChanged();
    if (saved) intel_->checkSafeBrowsing({});
}

bool ThreatsPageState::countersFitOneRow(const QVariantList& widths, double available) const {
    std::vector<double> measured;
    for (const auto& width : widths) measured.push_back(width.toDouble());
    return ThreatTexts::fitsOneRow(measured, 8, available);
}

// These give null for a service never set or already destroyed, as QPointer clears itself.
IntelService* ThreatsPageState::intel() const { return intel_; }
ConnectionStore* ThreatsPageState::connections() const { return connections_; }
RuleStore* ThreatsPageState::rules() const { return rules_; }
Scheduler* ThreatsPageState::scheduler() const { return scheduler_; }
Navigation* ThreatsPageState::navigation() const { return navigation_; }

}  // namespace sentora
