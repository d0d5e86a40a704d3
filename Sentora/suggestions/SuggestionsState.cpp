/*
 * Feeds the Suggestions page its cards, header, habits, decisions, agents and quick review, and
 * carries clicks back to the services. The services arrive one by one; once all six are there,
 * give() builds the answers object and follow() connects their signals. From then on a store's
 * signal leads to readHosts() or to a signal of this object, and the getters read the stores anew.
 * Clicks name a row or entry by index, which is checked and turned into a copy before a service
 * acts on it.
 */
#include "suggestions/SuggestionsState.h"

#include <algorithm>

#include "activity/ActivityRowTexts.h"
#include "activity/DestinationTexts.h"
#include "autopilot/AgentWatch.h"
#include "autopilot/Autopilot.h"
#include "connections/ConnectionStore.h"
#include "foundation/Calendar.h"
#include "foundation/Localization.h"
#include "intel/IntelService.h"
#include "kit/QtText.h"
#include "locale/Locale.h"
#include "locale/LocaleFormat.h"
#include "naming/FriendlyAppName.h"
#include "rules/RuleStore.h"
#include "scheduling/Scheduler.h"
#include "security/SecurityLevel.h"
#include "suggestions/Suggestion.h"
#include "suggestions/SuggestionAnswers.h"
#include "suggestions/SuggestionsText.h"
#include "system/AgentAppIcons.h"

namespace sentora {
namespace {

// The keys are the scope words answer() understands, where server is the fallback.
QVariantMap scopeMap(const SuggestionsText::ScopeItems& items) {
    return {{"server", text(items.server)}, {"site", text(items.site)}, {"app", text(items.app)}};
}

}  // namespace

SuggestionsState::SuggestionsState(QObject* parent) : QObject(parent) {
    // The model holds only a row's key and state, so each card comes back here for its words when
    // a view asks.
    cards_.setMakeCard([this](const SuggestionRows::Row& row) { return card(row); });
}

SuggestionsState::~SuggestionsState() = default;

// Each slot is a QPointer, which turns null by itself when its service is destroyed; a check for
// null therefore still matters after everything was once ready.
ConnectionStore* SuggestionsState::connections() const { return connections_; }
RuleStore* SuggestionsState::rules() const { return rules_; }
IntelService* SuggestionsState::intel() const { return intel_; }
Autopilot* SuggestionsState::autopilot() const { return autopilot_; }
AgentWatch* SuggestionsState::agentWatch() const { return agentWatch_; }
Scheduler* SuggestionsState::scheduler() const { return scheduler_; }

void SuggestionsState::setConnections(ConnectionStore* connections) { give(connections_, connections); }
void SuggestionsState::setRules(RuleStore* rules) { give(rules_, rules); }
void SuggestionsState::setIntel(IntelService* intel) { give(intel_, intel); }
void SuggestionsState::setAutopilot(Autopilot* autopilot) { give(autopilot_, autopilot); }
void SuggestionsState::setAgentWatch(AgentWatch* agentWatch) { give(agentWatch_, agentWatch); }
void SuggestionsState::setScheduler(Scheduler* scheduler) { give(scheduler_, scheduler); }

void SuggestionsState::setReduceMotion(bool on) {
    if (reduceMotion_ == on) return;
    reduceMotion_ = on;
    Q_EMIT reduceMotionChanged();
}

// Fills a slot once: null is ignored, and a second service is refused while the first lives. The
// services may come in any order. Each one accepted sends servicesChanged, and the one that
// completes the six also creates the answers and connects the signals.
template <class Service>
void SuggestionsState::give(QPointer<Service>& slot, Service* service) {
    if (slot || !service) return;
    slot = service;
    Q_EMIT servicesChanged();
    if (!ready()) return;
    // Three of these are references, so the pointers may be dereferenced only after ready() has
    // found them set.
    answers_ = std::make_unique<SuggestionAnswers>(
        SuggestionAnswers::Services{*rules_, *connections_, autopilot_.data(), *scheduler_});
    follow();
}

bool SuggestionsState::ready() const {
    return connections_ && rules_ && intel_ && autopilot_ && agentWatch_ && scheduler_;
}

// Runs after ready(), so no pointer here is null. One store signal can feed several of the page's:
// the filter settings shape both the header's sentence and the agents' state, hence their two
// connections.
void SuggestionsState::follow() {
    connect(connections_, &ConnectionStore::hostsChanged, this, &SuggestionsState::readHosts);
    connect(rules_, &RuleStore::appSettingsChanged, this, &SuggestionsState::headerChanged);
    connect(rules_, &RuleStore::filterSettingsChanged, this, &SuggestionsState::headerChanged);
    connect(rules_, &RuleStore::filterSettingsChanged, this, &SuggestionsState::agentsChanged);
    connect(this, &SuggestionsState::cardsChanged, this, &SuggestionsState::headerChanged);
    connect(autopilot_, &Autopilot::habitsChanged, this, &SuggestionsState::learnedChanged);
    connect(autopilot_, &Autopilot::rememberedDecisionsChanged, this, &SuggestionsState::learnedChanged);
    connect(autopilot_, &Autopilot::logChanged, this, &SuggestionsState::decisionsChanged);
    connect(autopilot_, &Autopilot::statusChanged, this, &SuggestionsState::statusChanged);
    // The braces deduce one type for the loop, so a signal added to this list must have the same
    // signature as the others.
    for (auto signal : {&AgentWatch::flagsChanged, &AgentWatch::explanationsChanged, &AgentWatch::detectedAgentsChanged,
                        &AgentWatch::learningProgressChanged}) {
        connect(agentWatch_, signal, this, &SuggestionsState::agentsChanged);
    }
    connect(agentWatch_, &AgentWatch::flagsChanged, this, &SuggestionsState::headerChanged);
    connect(agentWatch_, &AgentWatch::statusChanged, this, &SuggestionsState::statusChanged);
    // Views bound before the services came read them now.
    readHosts();
    Q_EMIT headerChanged();
    Q_EMIT learnedChanged();
    Q_EMIT decisionsChanged();
    Q_EMIT agentsChanged();
    Q_EMIT statusChanged();
}

// Most batches of events leave the suggestions as they are: the cards hear only of what changed.
void SuggestionsState::readHosts() {
    // cardsChanged tells of the count only: a card that changed in place, or was swapped for
    // another, reaches the views through the model's own signals.
    const int before = suggestionCount();
    std::vector<SuggestionRows::Row> rows;
    for (const HostSummary* summary : connections_->suggestions()) {
        // The expanded state is kept by key and not by row number, so an open card stays open as
        // rows shift. As part of the row, it also makes setRows() notice a toggle.
        rows.push_back({summary->key, summary->revision, expanded_.contains(summary->key)});
    }
    cards_.setRows(std::move(rows));
    if (suggestionCount() != before) Q_EMIT cardsChanged();
}

// ---- Header ----

QString SuggestionsState::headerSentence() const {
    if (!rules_) return {};
    return text(SuggestionsText::headerSentence(rules_->appSettings(), rules_->filterSettings()));
}

QString SuggestionsState::reviewChip() const {
    return suggestionCount() > 0 ? text(SuggestionsText::reviewChip(static_cast<std::size_t>(suggestionCount())))
                                 : QString();
}

QString SuggestionsState::flagChip() const {
    if (!agentWatch_ || agentWatch_->flags().empty()) return {};
    return text(SuggestionsText::flagChip(agentWatch_->flags().size()));
}

// startQuickReview() does not check this limit itself.
bool SuggestionsState::quickReviewOffered() const { return suggestionCount() >= 2; }

bool SuggestionsState::pilotOn() const { return rules_ && rules_->appSettings().autopilot; }

// ---- What the autopilot learned and decided ----

bool SuggestionsState::learnedShown() const { return autopilot_ && autopilot_->rememberedDecisions() >= 1; }

QString SuggestionsState::learnedSubtitle() const {
    if (!autopilot_) return {};
    return text(tolva::localizedFormat(
        "Vigila remembers %lld of your decisions, only on this computer, and acts like you when Vigila Pilot is on.",
        {autopilot_->rememberedDecisions()}));
}

QVariantList SuggestionsState::habits() const {
    QVariantList list;
    if (!autopilot_) return list;
    for (const auto& row : SuggestionsText::habitRows(autopilot_->habits())) {
        list.append(QVariantMap{{"title", text(row.title)}, {"detail", text(row.detail)}, {"blocks", row.blocks}});
    }
    return list;
}

QVariantList SuggestionsState::decisions() const {
    QVariantList list;
    if (!autopilot_) return list;
    const auto locale = tolva::Locale::current();
    const auto& log = autopilot_->log();
    // Rows keep the log's order from entry 0 and are cut at the limit, so a row's index is also
    // the entry undo() takes.
    for (std::size_t index = 0; index < std::min(log.size(), SuggestionsText::decisionRowLimit); ++index) {
        const auto& entry = log[index];
        const auto row = SuggestionsText::decisionRow(entry);
        list.append(QVariantMap{{"blocked", row.blocked},
                                {"title", text(SuggestionsText::decisionTitle(entry))},
                                {"detail", text(SuggestionsText::decisionDetail(row, locale))},
                                {"appPath", text(entry.app.path)}});
    }
    return list;
}

// ---- The agents ----

bool SuggestionsState::agentsShown() const {
    // A flag alone keeps the section shown, even with no agent detected.
    return agentWatch_ && (!agentWatch_->detectedAgents().empty() || !agentWatch_->flags().empty());
}

bool SuggestionsState::agentMode() const {
    return rules_ && rules_->filterSettings().securityLevel == tolva::SecurityLevel::agent;
}

QVariantList SuggestionsState::agents() const {
    QVariantList list;
    if (!agentWatch_) return list;
    std::vector<tolva::KnownAgent> agents;
    for (const auto& [id, agent] : agentWatch_->detectedAgents()) agents.push_back(agent);
    // Stable, so two agents of the same name keep the order the container gave them.
    std::ranges::stable_sort(agents, {}, &tolva::KnownAgent::name);
    const bool guarded = agentMode();
    for (const auto& agent : agents) {
        const auto found = agentWatch_->learningProgress().find(agent.id);
        // An agent without an entry counts as 0. It is ready from 1 on, so 0.99 is still learning.
        const double progress = found == agentWatch_->learningProgress().end() ? 0 : found->second;
        list.append(QVariantMap{{"name", text(agent.name)},
                                {"art", AgentAppIcons::assetName(agent.id)},
                                {"state", text(SuggestionsText::agentState(progress, guarded))},
                                {"ready", progress >= 1}});
    }
    return list;
}

QVariantList SuggestionsState::flags() const {
    QVariantList list;
    if (!agentWatch_ || !scheduler_) return list;
    const auto locale = tolva::Locale::current();
    const auto now = scheduler_->now();
    const auto& flags = agentWatch_->flags();
    // As with the decisions, a row's index is the one approveFlag() and blockFlag() expect.
    for (std::size_t index = 0; index < std::min(flags.size(), SuggestionsText::flagRowLimit); ++index) {
        const auto& flag = flags[index];
        const auto explained = agentWatch_->explanations().find(flag.id);
        // A flag may have no explanation; its row is then worded without one, and
        // explanationsChanged later has the views read the flags again.
        const auto row = SuggestionsText::flagRow(
            flag, explained == agentWatch_->explanations().end() ? std::nullopt : std::optional(explained->second), now,
            locale);
        list.append(QVariantMap{{"symbol", text(row.symbol)},
                                {"danger", row.danger},
                                {"text", text(row.text)},
                                {"status", text(row.status)},
                                {"approveTitle", text(row.approveTitle)},
                                {"blockTitle", text(row.blockTitle)},
                                {"approveFirst", row.approveFirst}});
    }
    return list;
}

QString SuggestionsState::status() const {
    // Up to three sentences, one a line: a rule that could not be stored comes first, then what
    // the autopilot and the agent watch report. With none the text is empty.
    std::vector<std::string> sentences;
    if (answers_ && !answers_->failure().empty()) sentences.push_back(answers_->failure());
    if (autopilot_ && !autopilot_->status().empty()) sentences.push_back(autopilot_->status());
    if (agentWatch_ && !agentWatch_->status().empty()) sentences.push_back(agentWatch_->status());
    QStringList lines;
    for (const auto& sentence : sentences) lines.append(text(sentence));
    return lines.join('\n');
}

// ---- Cards ----

QVariantMap SuggestionsState::card(const SuggestionRows::Row& row) const {
    const HostSummary* summary = connections_ ? connections_->host(row.key) : nullptr;
    if (!summary || !scheduler_) return {};
    const auto suggestion = Suggestion::classify(*summary, intel_);
    // The buttons are worded from the same action that primary() and secondary() act on, so a
    // change on one side needs the other changed too.
    const auto buttons = SuggestionsText::cardButtons(suggestion.action, row.expanded);
    QVariantList details;
    // Label and value, pair after pair, as the details' grid fills row by row.
    for (const auto& detail : SuggestionsText::detailRows(*summary)) {
        details.append(QVariantMap{{"text", text(detail.label)}, {"label", true}});
        details.append(QVariantMap{{"text", text(detail.value)}, {"label", false}});
    }
    const auto country = summary->country();
    // A city is passed on only beside a country, even if the location holds one.
    const auto city = country && summary->geo ? summary->geo->city : std::nullopt;
    // Measured from now to the last sighting, so the past comes out negative: 90 seconds ago is
    // -90.
    const auto ago =
        tolva::LocaleFormat::relativeTime(summary->lastSeen.secondsSince(scheduler_->now()), tolva::Locale::current());
    return {
        {"symbol", text(suggestion.symbol)},
        {"danger", suggestion.action == tolva::SuggestionAction::block},
        {"title", text(suggestion.title)},
        {"body", text(suggestion.body)},
        {"appName", text(summary->app->displayName())},
        {"appPath", text(summary->app->path)},
        {"country", text(country.value_or(""))},
        {"city", text(city.value_or(""))},
        {"lastSeen", text(ago)},
        {"primaryTitle", text(buttons.primaryTitle)},
        {"primaryHelp", text(buttons.primaryHelp)},
        {"primaryIsBlock", buttons.primaryIsBlock},
        {"secondaryTitle", text(buttons.secondaryTitle)},
        {"expanded", row.expanded},
        {"details", details},
        {"allow", scopeMap(SuggestionsText::scopeItems(*summary, false))},
        {"block", scopeMap(SuggestionsText::scopeItems(*summary, true))},
    };
}

// Gives a copy, not a pointer into the store, because accepting an answer settles the destination
// and then still reads the summary for the lesson. A row below 0 or past the end gives nothing.
std::optional<HostSummary> SuggestionsState::summaryAt(int row) const {
    if (!connections_ || row < 0 || row >= suggestionCount()) return std::nullopt;
    return connections_->hostSummary(cards_.rows()[static_cast<std::size_t>(row)].key);
}

// Uses answers_ without a test: callers must have checked it.
void SuggestionsState::accept(const HostSummary& summary, bool block, const tolva::RemoteMatcher& scope) {
    (void)answers_->accept(summary, block, scope);
    // Sent on success as well, because a stored rule clears an earlier failure from status(). The
    // rows are not touched here; they follow hostsChanged.
    Q_EMIT statusChanged();
}

void SuggestionsState::primary(int row) {
    const auto summary = summaryAt(row);
    if (!summary || !answers_) return;
    // The action is worked out again at the click. block stores a deny rule and createRule an
    // allow rule, both for this server alone; review stores nothing and only opens or closes the
    // details.
    switch (Suggestion::classify(*summary, intel_).action) {
        case tolva::SuggestionAction::block: return accept(*summary, true, SuggestionScope::server(*summary));
        case tolva::SuggestionAction::createRule: return accept(*summary, false, SuggestionScope::server(*summary));
        case tolva::SuggestionAction::review: return toggleDetails(row);
    }
}

void SuggestionsState::secondary(int row) {
    const auto summary = summaryAt(row);
    if (!summary || !answers_) return;
    // Against a suggested block the second button stores an allow rule. For the other actions it
    // only takes the destination off the list.
    if (Suggestion::classify(*summary, intel_).action == tolva::SuggestionAction::block) {
        return accept(*summary, false, SuggestionScope::server(*summary));
    }
    answers_->ignore(*summary);
}

void SuggestionsState::toggleDetails(int row) {
    const auto summary = summaryAt(row);
    if (!summary) return;
    // erase() returns how many keys it removed: 0 means the card was closed, so its key is added.
    // Reading the hosts again then carries the new state into the row.
    if (!expanded_.erase(summary->key)) expanded_.insert(summary->key);
    readHosts();
}

void SuggestionsState::answer(int row, bool block, const QString& scope) {
    const auto summary = summaryAt(row);
    if (!summary || !answers_) return;
    // With the remote left open, the rule covers the app's outbound traffic to every destination.
    if (scope == "app") return accept(*summary, block, tolva::RemoteMatcher::any());
    if (scope == "site") {
        // Offered only where the destination has a website of its own.
        if (const auto site = SuggestionScope::site(*summary)) accept(*summary, block, *site);
        return;
    }
    // Any word other than app or site ends here, at the single server.
    accept(*summary, block, SuggestionScope::server(*summary));
}

// ---- The autopilot ----

void SuggestionsState::undo(int entry) {
    if (!autopilot_ || entry < 0 || entry >= static_cast<int>(autopilot_->log().size())) return;
    // Copied out first: undo() may change the log, and a reference into it could then dangle.
    const auto taken = autopilot_->log()[static_cast<std::size_t>(entry)];
    autopilot_->undo(taken);
}

void SuggestionsState::forget() {
    if (autopilot_) autopilot_->reset();
}

// ---- The agents' flags ----

void SuggestionsState::approveFlag(int flag) {
    // The index comes from a list drawn earlier, so both ends are checked against the flags as
    // they are now.
    if (!agentWatch_ || flag < 0 || flag >= static_cast<int>(agentWatch_->flags().size())) return;
    const auto approved = agentWatch_->flags()[static_cast<std::size_t>(flag)];
    agentWatch_->approve(approved);
}

void SuggestionsState::blockFlag(int flag) {
    if (!agentWatch_ || !rules_ || flag < 0 || flag >= static_cast<int>(agentWatch_->flags().size())) return;
    // A copy, as in undo(). Blocking also needs the rule store, which approving does not.
    const auto blocked = agentWatch_->flags()[static_cast<std::size_t>(flag)];
    agentWatch_->block(blocked, *rules_);
}

// ---- The quick review ----

void SuggestionsState::startQuickReview() {
    if (!ready()) return;
    // Ends a review still open, so that a new one replaces it. With none open it returns before
    // clearing anything, hence the clear that follows.
    closeReview();
    reviewed_.clear();
    const auto locale = tolva::Locale::current();
    const auto calendar = tolva::Calendar::current();
    for (const HostSummary* summary : connections_->suggestions()) {
        // Each summary is copied at the same index as its card, since the review answers by card
        // number while the live list may shift. Once card 0 is settled, card 1 is still at index 1
        // here, though its row may have moved up to 0.
        reviewed_.push_back(*summary);
        const auto suggestion = Suggestion::classify(*summary, intel_);
        reviewCards_.append(QVariantMap{
            {"appName", text(tolva::FriendlyAppName::name(*summary->app))},
            {"appPath", text(summary->app->path)},
            {"destination", text(DestinationTexts::displayName(*summary, locale))},
            {"country", text(summary->country().value_or(""))},
            {"title", text(suggestion.title)},
            {"body", text(suggestion.body)},
            {"symbol", text(suggestion.symbol)},
            {"suggestsBlock", suggestion.action == tolva::SuggestionAction::block},
            {"time", text(ActivityRowTexts::clockTime(summary->lastSeen, calendar))},
        });
    }
    review_ = std::make_unique<SwipeReview>(
        reviewed_.size(),
        [this](std::size_t card, std::optional<tolva::Action> answer) {
            // closeReview() empties reviewed_ while the released review lives on until the event
            // loop deletes it; a late answer for card 0 then meets a size of 0 and is dropped.
            if (card >= reviewed_.size() || !answers_) return;
            answers_->reviewDecision(reviewed_[card], answer);
            Q_EMIT statusChanged();
        },
        *scheduler_, reduceMotion_);
    Q_EMIT reviewChanged();
}

void SuggestionsState::closeReview() {
    if (!review_) return;
    // The view that asked may still be handling the review's own signal.
    review_.release()->deleteLater();
    // Both lists are emptied before the signal, so a view reacting to reviewChanged finds no old
    // cards.
    reviewed_.clear();
    reviewCards_.clear();
    Q_EMIT reviewChanged();
}

}  // namespace sentora
