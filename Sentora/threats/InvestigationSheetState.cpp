/*
 * Holds what the investigation sheet shows for one destination and carries out the user's decision
 * on it. Services arrive one by one through the setters; once the four it depends on are present,
 * follow connects their signals. Each change of the asked investigation runs reopen, which resets
 * the sheet and copies the host. The getters store no results: they compute them from host, report
 * and assessment on every call, and the signals tell the view when to read again. Work that ends
 * later, such as the delayed close and the summary, is tied to the opening it began in.
 */
#include "threats/InvestigationSheetState.h"

#include <QLocale>
#include <algorithm>
#include <set>

#include "activity/DestinationTexts.h"
#include "assistant/AIEngine.h"
#include "assistant/HabitMemory.h"
#include "autopilot/Autopilot.h"
#include "connections/ConnectionStore.h"
#include "foundation/Localization.h"
#include "foundation/RawValue.h"
#include "hosts/HostPicture.h"
#include "intel/IntelService.h"
#include "knowledge/GroundedPrompt.h"
#include "naming/FriendlyAppName.h"
#include "navigation/Navigation.h"
#include "rules/RuleStore.h"
#include "threats/EvidencePrompt.h"
#include "threats/InvestigationDecision.h"
#include "threats/InvestigationDetails.h"
#include "threats/ThreatTexts.h"

namespace sentora {
namespace {

// The length is passed on because a string_view need not end in a null byte.
QString text(std::string_view value) { return QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size())); }
QString localized(std::string_view key) { return text(tolva::localized(key)); }

QVariantList rowsOf(const std::vector<InvestigationDetails::Row>& rows) {
    QVariantList shown;
    for (const auto& row : rows) shown << QVariantMap{{"label", text(row.label)}, {"value", text(row.value)}};
    return shown;
}

QVariantList linksOf(const std::vector<InvestigationDetails::Link>& links) {
    QVariantList shown;
    for (const auto& link : links) shown << QVariantMap{{"name", text(link.name)}, {"url", text(link.url)}};
    return shown;
}

// The name a row is titled by, without making its title: a lookup row's title names its address.
const std::string& titleName(const HostSummary& host) { return host.name() ? *host.name() : host.ip; }

// Summaries of one address, or with the same row title; the sheet walks every row of the store
// on each redraw, so no title is made for the comparison.
bool related(const HostSummary& other, const HostSummary& shown) {
    // An equal address is enough, even when the two rows have different names.
    if (other.ip == shown.ip) return true;
    // Two lookup rows share a title only with their address, compared above.
    if (other.isLookupRow() || shown.isLookupRow()) return false;
    // Different addresses of one named host still belong together, such as two servers that answer
    // for the same name.
    return titleName(other) == titleName(shown);
}

// The view passes the choice as a string. An unknown one gives nothing, and decide then returns
// without storing a rule.
std::optional<InvestigationDecision::Choice> decisionOf(const QString& choice) {
    if (choice == "blockEverywhere") return InvestigationDecision::Choice::blockEverywhere;
    if (choice == "blockForApp") return InvestigationDecision::Choice::blockForApp;
    if (choice == "trust") return InvestigationDecision::Choice::trust;
    return std::nullopt;
}

}  // namespace

void InvestigationSheetState::setIntel(IntelService* intel) {
    // The first service given stays for good; null or a second one is ignored. This holds for all
    // the setters, so signals are never connected to two services of one kind.
    if (intel_ || !intel) return;
    intel_ = intel;
    Q_EMIT servicesChanged();
    follow();
}
void InvestigationSheetState::setConnections(ConnectionStore* connections) {
    if (connections_ || !connections) return;
    connections_ = connections;
    Q_EMIT servicesChanged();
    follow();
}
void InvestigationSheetState::setRules(RuleStore* rules) {
    if (rules_ || !rules) return;
    rules_ = rules;
    Q_EMIT servicesChanged();
    follow();
}
void InvestigationSheetState::setAI(AIEngine* ai) {
    if (ai_ || !ai) return;
    ai_ = ai;
    // Whether the summary is offered depends on the engine being ready, so its state changes have
    // to refresh the summary properties. The engine is optional and therefore connected here, not
    // in follow.
    connect(ai, &AIEngine::stateChanged, this, &InvestigationSheetState::summaryChanged);
    Q_EMIT servicesChanged();
    Q_EMIT summaryChanged();
}
void InvestigationSheetState::setAutopilot(Autopilot* autopilot) {
    // No signal of this service is connected: it is only asked for its memory when a summary
    // starts.
    if (autopilot_ || !autopilot) return;
    autopilot_ = autopilot;
    Q_EMIT servicesChanged();
}
void InvestigationSheetState::setScheduler(Scheduler* scheduler) {
    if (scheduler_ || !scheduler) return;
    scheduler_ = scheduler;
    Q_EMIT servicesChanged();
}
void InvestigationSheetState::setNavigation(Navigation* navigation) {
    if (navigation_ || !navigation) return;
    navigation_ = navigation;
    // Connected at once and not in follow, because opening a sheet needs only the navigation and
    // the connections.
    connect(navigation, &Navigation::investigationChanged, this, &InvestigationSheetState::reopen);
    Q_EMIT servicesChanged();
    follow();
    // follow calls reopen only when all four services are there. This call also picks up an
    // investigation asked for earlier while the rules or the threat service are still to come.
    reopen();
}

void InvestigationSheetState::follow() {
    // The setters may run in any order, and each one that supplies a needed service calls this.
    // The flag keeps the connections from being made twice, which would double every update.
    if (following_ || !intel_ || !connections_ || !rules_ || !navigation_) return;
    following_ = true;
    connect(intel_, &IntelService::judgementsChanged, this, &InvestigationSheetState::judgedChanged);
    connect(intel_, &IntelService::statusChanged, this, &InvestigationSheetState::judgedChanged);
    connect(connections_, &ConnectionStore::hostsChanged, this, &InvestigationSheetState::judgedChanged);
    connect(connections_, &ConnectionStore::dnsNamesChanged, this, &InvestigationSheetState::judgedChanged);
    connect(rules_, &RuleStore::rulesChanged, this, &InvestigationSheetState::judgedChanged);
    // Filter settings affect only the mode properties, so the judgement is not announced again.
    connect(rules_, &RuleStore::filterSettingsChanged, this, &InvestigationSheetState::modeChanged);
    reopen();
}

void InvestigationSheetState::reopen() {
    if (!navigation_ || !connections_) return;
    const auto& asked = navigation_->investigation();
    // Null when no investigation is asked for, or when the store has no row for that key. The
    // sheet then has no host and its getters return empty values.
    const HostSummary* live = asked ? connections_->host(HostKey{asked->first, asked->second}) : nullptr;
    // Every opening starts anew: no decision, no summary, the details closed.
    ++opening_;
    // A close still pending from the previous decision would otherwise shut the sheet that is now
    // opening.
    closing_.cancel();
    // A copy is kept so that the sheet still has something to show if the store later drops the
    // row.
    opened_ = live ? std::optional(*live) : std::nullopt;
    done_.reset();
    decisionError_.clear();
    summary_.clear();
    summaryFacts_.clear();
    summarising_ = false;
    showDetails_ = false;
    // The signals come after every field is reset, because a listener may read any property at
    // once and must not see values of the previous opening.
    Q_EMIT hostChanged();
    Q_EMIT judgedChanged();
    Q_EMIT decisionChanged();
    Q_EMIT summaryChanged();
    Q_EMIT detailsShownChanged();
}

const HostSummary* InvestigationSheetState::host() const {
    if (!opened_) return nullptr;
    // The live row is preferred so that traffic and times stay current; the copy from the opening
    // stands in when the row is gone. The pointer may lead into the store, so callers use it
    // briefly and copy the host for work that outlasts the call, as summarise does.
    const auto* live = connections_ ? connections_->host(opened_->key) : nullptr;
    return live ? live : &*opened_;
}

tolva::RiskReport InvestigationSheetState::report() const {
    const auto* shown = host();
    // Without a host or a threat service this is a default report, so the getters built on it need
    // no checks of their own.
    return shown && intel_ ? intel_->riskReport(*shown) : tolva::RiskReport{};
}

tolva::ThreatAssessment InvestigationSheetState::assessment() const {
    const auto* shown = host();
    // Judged by name and address only, while the risk report takes the whole summary.
    return shown && intel_ ? intel_->assess(shown->name(), shown->ip) : tolva::ThreatAssessment{};
}

// ---- Header ----

QString InvestigationSheetState::title() const {
    const auto* shown = host();
    if (!shown) return {};
    return text(tolva::localizedFormat(
        "%@ connected to %@",
        {tolva::FriendlyAppName::name(*shown->app), DestinationTexts::displayName(*shown, tolva::Locale::current())}));
}

QString InvestigationSheetState::city() const {
    const auto* shown = host();
    // Both the location and the city within it can be missing; either way the result is an empty
    // string.
    return shown && shown->geo ? text(shown->geo->city.value_or("")) : QString();
}

QString InvestigationSheetState::country() const {
    const auto* shown = host();
    return shown && shown->geo ? text(shown->geo->country.value_or("")) : QString();
}

QString InvestigationSheetState::company() const {
    const auto* shown = host();
    const auto name = shown ? shown->companyName() : std::nullopt;
    return name ? text(*name) : QString();
}

QVariantMap InvestigationSheetState::picture() const {
    const auto* shown = host();
    return shown ? hostPicture(*shown) : QVariantMap();
}

QString InvestigationSheetState::pillText() const { return text(ThreatTexts::riskPillText(report(), QLocale())); }

QString InvestigationSheetState::pillTint() const { return ThreatTexts::riskTint(report().level); }

// ---- Risk card ----

int InvestigationSheetState::score() const { return report().score; }

QString InvestigationSheetState::riskSymbol() const {
    // The symbol changes at 60: a score of 59 still shows the shield, and 60 shows the warning
    // triangle.
    return score() < 60 ? "checkmark.shield" : "exclamationmark.triangle";
}

QString InvestigationSheetState::riskPalette() const {
    // Read once, since each call to score works out the whole report again.
    const int shown = score();
    // Three bands: 0 to 29 is emerald, 30 to 59 orchid, and 60 or more amber. The upper limit
    // matches the one used for the symbol and the bar, so they change together.
    return shown < 30 ? "emerald" : shown < 60 ? "orchid" : "amber";
}

QString InvestigationSheetState::riskTitle() const { return text(tolva::title(report().level)); }

QString InvestigationSheetState::riskSubtitle() const {
    const auto judged = assessment();
    // With 2 lists flagging out of 5 checked, the text begins "2 of 5"; the order of the arguments
    // must follow the order of the placeholders.
    return text(tolva::localizedFormat(
        "%lld of %lld threat lists name this destination. The signs below explain the score; you decide what to do.",
        {judged.feedsFlagging, judged.feedsChecked}));
}

QString InvestigationSheetState::barTint() const { return score() < 60 ? "#7C3AED" : "#FBBF24"; }

QVariantList InvestigationSheetState::factors() const {
    QVariantList shown;
    for (const auto& factor : report().factors) {
        // Zero points count as not raising, the same split that the evidence lines for the
        // assistant use.
        shown << QVariantMap{{"text", text(factor.text)}, {"raises", factor.points > 0}};
    }
    return shown;
}

// ---- What Vigila saw ----

QVariantList InvestigationSheetState::observations() const {
    const auto* shown = host();
    if (!shown || !connections_ || !rules_) return {};
    const QLocale locale;
    // The set sorts the names and drops repeats, so an app with several rows for this destination
    // is listed once. Its order also keeps the text stable between redraws.
    std::set<std::string> apps;
    for (const auto& other : connections_->hosts()) {
        if (related(other, *shown)) apps.insert(tolva::FriendlyAppName::name(*other.app));
    }
    std::string joined;
    for (const auto& app : apps) joined += (joined.empty() ? "" : ", ") + app;
    // The last rule's reason is used when there is one. Otherwise the verdict is put into words: a
    // denial reads "Blocked", anything else "Allowed by default".
    auto decision = rules_->blockReason(shown->lastRuleID);
    if (!decision) {
        decision = tolva::localized(shown->verdict == tolva::Action::deny ? "Blocked" : "Allowed by default");
    }
    return {
        QVariantMap{{"label", localized("First seen")}, {"value", ThreatTexts::dayAndTime(shown->firstSeen, locale)}},
        QVariantMap{{"label", localized("Last seen")}, {"value", ThreatTexts::dayAndTime(shown->lastSeen, locale)}},
        QVariantMap{{"label", localized("Apps")}, {"value", text(joined)}},
        QVariantMap{{"label", localized("Company")},
                    {"value", shown->brand ? text(shown->brand->name) : localized("Not recognised")}},
        QVariantMap{{"label", localized("Decision")}, {"value", text(*decision)}},
    };
}

// ---- The decision ----

QString InvestigationSheetState::decisionSubtitle() const {
    return blockIsPrimary() ? localized("Blocking it for every app is the safe choice.")
                            : localized("If you recognise it, you can trust it.");
}

QString InvestigationSheetState::blockForAppTitle() const {
    const auto* shown = host();
    return shown ? text(tolva::localizedFormat("Block only for %@", {tolva::FriendlyAppName::name(*shown->app)}))
                 : QString();
}

void InvestigationSheetState::decide(const QString& choice) {
    const auto* shown = host();
    const auto chosen = decisionOf(choice);
    // Once done_ is set, further choices are ignored, so a second click during the closing delay
    // cannot store another rule. After a failed save done_ is still empty, and the user can try
    // again.
    if (!shown || !rules_ || !scheduler_ || done_ || !chosen) return;
    const auto decision = *chosen;
    // The time comes from the scheduler that also runs the delayed close, so both follow one
    // clock.
    const auto stored = rules_->upsert(InvestigationDecision::rule(decision, *shown, scheduler_->now()));
    if (!stored) {
        // Nothing was decided: the buttons stay, with why.
        decisionError_ = text(InvestigationDecision::failure(decision));
        Q_EMIT decisionChanged();
        return;
    }
    // Clears the message of an earlier failed attempt in the same opening.
    decisionError_.clear();
    // The pair holds the message to show and whether the decision allowed the destination.
    done_ =
        std::pair(text(InvestigationDecision::confirmation(decision, *shown)), InvestigationDecision::allows(decision));
    Q_EMIT decisionChanged();
    QPointer<InvestigationSheetState> self(this);
    // The delay leaves the confirmation readable before the sheet goes. The handle is kept so that
    // reopen can cancel it, and the guarded pointer covers the case where this object is destroyed
    // first.
    closing_ = scheduler_->after(closeDelay, [self] {
        if (self) self->close();
    });
}

void InvestigationSheetState::close() {
    // Only the navigation is told. The sheet's own fields are reset by reopen when the navigation
    // reports the change.
    if (navigation_) navigation_->closeInvestigation();
}

// ---- Details ----

void InvestigationSheetState::setShowDetails(bool shown) {
    // Setting the same value again emits nothing, which keeps a two-way binding from looping.
    if (shown == showDetails_) return;
    showDetails_ = shown;
    Q_EMIT detailsShownChanged();
}

QVariantList InvestigationSheetState::networkRows() const {
    const auto* shown = host();
    if (!shown || !intel_) return {};
    return rowsOf(InvestigationDetails::network(*shown, intel_->isTorExit(shown->ip), intel_->isOpenProxy(shown->ip)));
}

QVariantList InvestigationSheetState::connectionRows() const {
    const auto* shown = host();
    if (!shown || !connections_) return {};
    // The resolver's names for the address are merged with the host's own first, so the row lists
    // both.
    return rowsOf(
        InvestigationDetails::connection(*shown, InvestigationDetails::dnsNames(*shown, connections_->dnsNames())));
}

QVariantList InvestigationSheetState::inspectionRows() const {
    const auto* shown = host();
    // A host without inspection data is treated as an empty digest, which produces no rows.
    return shown ? rowsOf(InvestigationDetails::inspection(shown->inspection.value_or(tolva::InspectionDigest{})))
                 : QVariantList{};
}

QVariantList InvestigationSheetState::frameworkLinks() const {
    return linksOf(InvestigationDetails::frameworkLinks(report()));
}

QVariantList InvestigationSheetState::feedRows() const {
    QVariantList shown;
    // Each built-in feed has a row even without a host; the default assessment just lists none of
    // them.
    for (const auto& row : InvestigationDetails::listsChecked(assessment())) {
        shown << QVariantMap{{"label", text(row.label)}, {"url", text(row.infoURL)}, {"listed", row.listed}};
    }
    return shown;
}

bool InvestigationSheetState::threatDataOn() const { return intel_ && intel_->threatDataEnabled(); }

QVariantList InvestigationSheetState::lookUpLinks() const {
    const auto* shown = host();
    return shown ? linksOf(InvestigationDetails::lookUpLinks(*shown)) : QVariantList{};
}

// ---- The assistant's summary ----

bool InvestigationSheetState::summaryShown() const { return ai_ && ai_->isReady(); }

QVariantList InvestigationSheetState::summaryFacts() const {
    QVariantList shown;
    for (const auto& fact : summaryFacts_) {
        // A fact without a source keeps its title and gets an empty link.
        shown << QVariantMap{{"title", text(fact.title)},
                             {"url", fact.source ? text(fact.source->string()) : QString()}};
    }
    return shown;
}

QString InvestigationSheetState::summaryButton() const {
    // Thinking takes precedence over the other labels, even while an earlier summary is still
    // shown.
    if (summarising_) return localized("Thinking…");
    return localized(summary_.isEmpty() ? "Summarise the evidence" : "Summarise again");
}

QString InvestigationSheetState::level() const {
    // Until the rules are set, the home level is reported.
    const auto level = rules_ ? rules_->filterSettings().securityLevel : tolva::SecurityLevel::home;
    return text(tolva::rawValue(level));
}

bool InvestigationSheetState::killSwitch() const { return rules_ && rules_->filterSettings().killSwitch; }

void InvestigationSheetState::summarise() {
    const auto* shown = host();
    // Only one request runs at a time; while it does, another press does nothing.
    if (!shown || !ai_ || summarising_) return;
    summarising_ = true;
    Q_EMIT summaryChanged();
    // The host, report and assessment are copied because the answer comes later, when the row may
    // have changed or gone. The question and the facts thus describe the same moment.
    const auto destination = *shown;
    const auto judged = report();
    const auto evidence = assessment();
    auto facts = EvidencePrompt::matchedFacts(destination, judged, evidence);
    QPointer<InvestigationSheetState> self(this);
    // The number identifies this opening: if it is 4 here and the sheet is reopened as 5, whatever
    // arrives for 4 is dropped.
    const auto opening = opening_;
    // Called either directly or from the memory search's callback, so it captures copies and never
    // refers to local variables of this call.
    const auto ask = [self, opening, destination, judged, evidence](std::vector<tolva::KnowledgeEntry> found) {
        // The search may have taken a while, so the opening is checked before the engine is asked,
        // and again when it answers. If the sheet was reopened meanwhile, reopen has already reset
        // the thinking state.
        if (!self || self->opening_ != opening || !self->ai_) return;
        const auto question = EvidencePrompt::prompt(destination, judged, evidence, found);
        self->ai_->ask(std::string(tolva::GroundedPrompt::systemPrompt), question,
                       [self, opening, found](std::optional<std::string> answer) {
                           // An answer for a sheet that was closed or opened anew goes nowhere.
                           if (!self || self->opening_ != opening) return;
                           // With no answer the summary becomes empty, and the button offers
                           // "Summarise the evidence" again.
                           self->summary_ = answer ? text(*answer) : QString();
                           // The list under the answer stops at six facts: of nine found the first
                           // six are shown, and of four all four. Taking the smaller number keeps
                           // the end iterator within the vector.
                           self->summaryFacts_.assign(
                               found.begin(), found.begin() + static_cast<std::ptrdiff_t>(
                                                                  std::min(found.size(), EvidencePrompt::maxFacts)));
                           self->summarising_ = false;
                           Q_EMIT self->summaryChanged();
                       });
    };
    // The memory is optional. Without it the question is asked at once with the matched facts
    // alone.
    auto* memory = autopilot_ ? autopilot_->memory() : nullptr;
    if (!memory) {
        ask(std::move(facts));
        return;
    }
    // At most three hits of similarity 0.6 or more are requested. They are appended after the
    // matched facts, which therefore come first in the list of six: with five matched and three
    // new hits, five matched facts and one hit are shown.
    memory->searchKnowledge(EvidencePrompt::searchText(destination, judged, evidence), EvidencePrompt::searchLimit,
                            EvidencePrompt::searchSimilarity, [ask, facts](std::vector<std::string> hits) {
                                ask(EvidencePrompt::withHits(facts, hits));
                            });
}

// These getters return null until the matching setter has received a service.
IntelService* InvestigationSheetState::intel() const { return intel_; }
ConnectionStore* InvestigationSheetState::connections() const { return connections_; }
RuleStore* InvestigationSheetState::rules() const { return rules_; }
AIEngine* InvestigationSheetState::ai() const { return ai_; }
Autopilot* InvestigationSheetState::autopilot() const { return autopilot_; }
Scheduler* InvestigationSheetState::scheduler() const { return scheduler_; }
Navigation* InvestigationSheetState::navigation() const { return navigation_; }

}  // namespace sentora
