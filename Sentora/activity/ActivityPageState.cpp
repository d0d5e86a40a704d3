/*
 * Turns the connection store's host summaries into the rows and properties the Activity page binds
 * to. Changes in traffic, rules, shields, search, layout or sort lead to `refresh`, which hands
 * two models light rows holding a key and revision numbers; the models get a row's words later
 * through `textsOf`. `context_`, replaced by each refresh, carries the time, locale and shared
 * strings between those two steps, and `textsRevision_` marks earlier texts as out of date. Menu
 * actions work on the keys captured by `openMenu`, so that call has to come first.
 */
#include "activity/ActivityPageState.h"

#include <limits>

#include <QLocale>
#include <QSettings>
#include <string>
#include <unordered_map>
#include <utility>

#include "activity/ActivityReasons.h"
#include "activity/ActivityRowTexts.h"
#include "activity/DestinationTexts.h"
#include "activity/HistoryQuestion.h"
#include "activity/HostMenu.h"
#include "connections/ConnectionStore.h"
#include "foundation/ByteCount.h"
#include "foundation/Localization.h"
#include "geo/CountryFlag.h"
#include "kit/QtText.h"
#include "locale/LocaleFormat.h"
#include "navigation/Navigation.h"
#include "parental/ShieldService.h"
#include "rules/RuleStore.h"

namespace sentora {

namespace {

// These keys name what is already in users' settings; with a different key, the choices stored
// earlier would no longer be found.
constexpr auto layoutKey = "activityLayout";
constexpr auto columnsKey = "activityTableColumns";

// A missing verdict reads as "asked". `firstRow` compares its argument with these same strings, so
// a change here must reach its callers as well.
QString verdictName(const HostSummary& summary) {
    if (!summary.verdict) return "asked";
    return *summary.verdict == tolva::Action::deny ? "blocked" : "allowed";
}

}  // namespace

ActivityPageState::ActivityPageState(QObject* parent) : ActivityPageState(std::make_unique<QSettings>(), parent) {}

ActivityPageState::ActivityPageState(std::unique_ptr<QSettings> settings, QObject* parent)
    : QObject(parent), settings_(std::move(settings)) {
    // With nothing stored the value is an empty string, which `layoutNamed` reads as the cards.
    // Columns that don't decode leave `columns_` at its defaults.
    layout_ = ActivityFilter::layoutNamed(settings_->value(layoutKey).toString().toStdString());
    if (auto stored = ActivityColumns::Layout::decoded(settings_->value(columnsKey).toByteArray().toStdString())) {
        columns_ = std::move(*stored);
    }
    // The callback captures `this`, which holds because both models are members of this object and
    // go when it goes.
    const auto makeTexts = [this](const HostKey& key) { return textsOf(key); };
    cards_.setMakeTexts(makeTexts);
    table_.setMakeTexts(makeTexts);
}

// Defined here because the header only forward-declares `QSettings`, and `unique_ptr` needs the
// complete type to delete it.
ActivityPageState::~ActivityPageState() = default;

void ActivityPageState::setConnections(ConnectionStore* connections) {
    if (connections_ == connections) return;
    // Cuts the old store's connections to this page; otherwise it would go on triggering refreshes
    // after being replaced.
    if (connections_) disconnect(connections_, nullptr, this, nullptr);
    connections_ = connections;
    if (connections_) {
        // Neither signal refreshes directly. Both feed `batches_`, which calls `refresh` when a
        // batch is due to be shown.
        connect(connections_, &ConnectionStore::hostsChanged, this, [this] { batches_.changed(); });
        connect(connections_, &ConnectionStore::secondTicked, this, [this] { batches_.ticked(); });
        connect(connections_, &ConnectionStore::lostEventsChanged, this, &ActivityPageState::lostChanged);
    }
    Q_EMIT servicesChanged();
    // The count of lost events belongs to the store, so a new store changes `lostText` even before
    // it reports anything.
    Q_EMIT lostChanged();
    remakeRows();
}

QString ActivityPageState::lostText() const {
    const auto lost = connections_ ? connections_->lostEvents() : 0;
    if (lost <= 0) return {};
    return text(
        tolva::localizedFormat("%@ connection reports never reached Sentora: the figures here are short by that many.",
                               {tolva::LocaleFormat::integer(lost, tolva::Locale::current())}));
}

// Reasons and mascots read the rules, the kill switch and the shield lists.
void ActivityPageState::setRules(RuleStore* rules) {
    if (rules_ == rules) return;
    if (rules_) disconnect(rules_, nullptr, this, nullptr);
    rules_ = rules;
    if (rules_) {
        // A rule change leaves the summaries' own revisions as they are, so a plain `refresh`
        // would not mark the rows' texts as outdated. `remakeRows` does that by moving
        // `textsRevision_`.
        connect(rules_, &RuleStore::rulesChanged, this, &ActivityPageState::remakeRows);
        connect(rules_, &RuleStore::filterSettingsChanged, this, &ActivityPageState::remakeRows);
    }
    Q_EMIT servicesChanged();
    remakeRows();
}

void ActivityPageState::setShields(ShieldService* shields) {
    if (shields_ == shields) return;
    if (shields_) disconnect(shields_, nullptr, this, nullptr);
    shields_ = shields;
    if (shields_) connect(shields_, &ShieldService::currentChanged, this, &ActivityPageState::remakeRows);
    Q_EMIT servicesChanged();
    remakeRows();
}

void ActivityPageState::setNavigation(Navigation* navigation) {
    if (navigation_ == navigation) return;
    // No connection and no refresh here: no row text reads the navigation, which is used just by
    // the menu actions.
    navigation_ = navigation;
    Q_EMIT servicesChanged();
}

void ActivityPageState::remakeRows() {
    // Must come before `refresh`, which stamps the new rows with this number.
    ++textsRevision_;
    refresh();
}

void ActivityPageState::setSearch(const QString& search) {
    if (search_ == search) return;
    search_ = search;
    // Sent before the rows are rebuilt, so a listener that reads `content` at this point still
    // gets the previous result.
    Q_EMIT searchChanged();
    refresh();
}

QString ActivityPageState::layout() const { return text(ActivityFilter::layoutName(layout_)); }

void ActivityPageState::setLayout(const QString& layout) {
    const auto chosen = ActivityFilter::layoutNamed(layout.toStdString());
    if (chosen == layout_) return;
    // Stores the normalised name rather than the argument: an unknown layout name that switches
    // the page to cards is saved as "Cards".
    settings_->setValue(layoutKey, text(ActivityFilter::layoutName(chosen)));
    chooseLayout(chosen);
}

void ActivityPageState::showLayout(const QString& layout) {
    const auto chosen = ActivityFilter::layoutNamed(layout.toStdString());
    if (chosen != layout_) chooseLayout(chosen);
}

// The table's sort and selection last as long as it is shown: it comes back newest first and
// with nothing selected.
void ActivityPageState::chooseLayout(ActivityFilter::Layout layout) {
    layout_ = layout;
    selection_.clear();
    // Compared with a fresh `ActivitySort` so that `sortChanged` is sent only if the reset really
    // alters the sort. The reset comes before `refresh`, which sorts the table's rows with
    // `sort_`.
    if (sort_.keys() != ActivitySort().keys()) {
        sort_ = ActivitySort();
        Q_EMIT sortChanged();
    }
    Q_EMIT layoutChanged();
    refresh();
}

bool ActivityPageState::askEnabled() const { return !ActivityFilter::trimmedQuery(search_.toStdString()).empty(); }

QString ActivityPageState::noMatchMessage() const {
    return text(tolva::localizedFormat("Nothing matches \u201C%@\u201D. Try an app name, a website or an address.",
                                       {search_.toStdString()}));
}

void ActivityPageState::setTableWidth(double width) {
    if (width == tableWidth_) return;
    tableWidth_ = width;
    Q_EMIT columnsChanged();
}

QVariantList ActivityPageState::columns() const {
    QVariantList shown;
    // Before the table is laid out, the widths as set.
    const auto widths = columns_.fitted(tableWidth_ > 0 ? tableWidth_ : std::numeric_limits<double>::infinity());
    // `widths.at` throws for a missing key, so `fitted` has to give a width for each visible
    // column.
    for (ActivityColumns::Column column : columns_.visible()) {
        const auto& spec = ActivityColumns::spec(column);
        shown.append(QVariantMap{{"id", spec.identifier},
                                 {"title", spec.title},
                                 {"width", widths.at(column)},
                                 {"minWidth", spec.minWidth},
                                 {"sortable", spec.sortable}});
    }
    return shown;
}

QVariantList ActivityPageState::allColumns() const {
    QVariantList all;
    for (ActivityColumns::Column column : columns_.order) {
        const auto& spec = ActivityColumns::spec(column);
        all.append(QVariantMap{{"id", spec.identifier}, {"title", spec.title}, {"shown", columns_.shown.at(column)}});
    }
    return all;
}

// Reads the first sort key without a check, as does `sortAscending`; the sort must therefore keep
// at least one key.
QString ActivityPageState::sortColumn() const { return ActivityColumns::spec(sort_.keys().front().column).identifier; }

bool ActivityPageState::sortAscending() const { return sort_.keys().front().ascending; }

void ActivityPageState::clear() {
    if (connections_) connections_->resetCounters();
}

void ActivityPageState::sortBy(const QString& column) {
    const auto named = ActivityColumns::columnNamed(column.toStdString());
    if (!named) return;
    // A copy, because `click` changes the sort in place. An identifier that names no column has
    // already returned, and a click that leaves the keys equal costs no refresh.
    const auto before = sort_.keys();
    sort_.click(*named);
    if (sort_.keys() == before) return;
    Q_EMIT sortChanged();
    refresh();
}

void ActivityPageState::setColumnShown(const QString& column, bool shown) {
    // The named edits report whether anything changed, so an edit without effect neither writes
    // the settings nor makes the views rebuild their columns. Moving and resizing work the same
    // way.
    if (columns_.showNamed(column.toStdString(), shown)) storeColumns();
}

void ActivityPageState::moveColumn(const QString& column, int position) {
    if (columns_.moveNamed(column.toStdString(), position)) storeColumns();
}

void ActivityPageState::resizeColumn(const QString& column, double width) {
    if (columns_.resizeNamed(column.toStdString(), width)) storeColumns();
}

void ActivityPageState::storeColumns() {
    // Writes the whole arrangement in the form the constructor decodes. The stored widths are
    // those set by the user, not the ones fitted to `tableWidth_`.
    settings_->setValue(columnsKey, QByteArray::fromStdString(columns_.encoded()));
    Q_EMIT columnsChanged();
}

void ActivityPageState::select(const QString& appKey, const QString& remote, const QString& click) {
    // Any word other than "toggle" or "extend" counts as a plain click.
    const auto kind = click == "toggle"   ? TableSelection::Click::toggle
                      : click == "extend" ? TableSelection::Click::extend
                                          : TableSelection::Click::only;
    selection_.click(HostKey{appKey.toStdString(), remote.toStdString()}, kind, tableKeys());
    // Updates the highlights in the rows already shown, without a full refresh. Later refreshes
    // set `selected` again from `selection_`.
    table_.setSelected([this](const HostKey& key) { return selection_.contains(key); });
}

void ActivityPageState::openMenu(const QString& appKey, const QString& remote) {
    // The keys are fixed as the menu opens, in table order, so a selection changed afterwards does
    // not alter what the entries act on. Keys are kept rather than pointers, since hosts may leave
    // the store meanwhile.
    menuKeys_ =
        HostMenu::menuKeys(selection_.inOrder(tableKeys()), HostKey{appKey.toStdString(), remote.toStdString()});
}

std::vector<HostKey> ActivityPageState::tableKeys() const {
    std::vector<HostKey> keys;
    keys.reserve(table_.rows().size());
    // Follows the rows in their current sorted order, which is what an "extend" click needs to
    // select the range the user sees. The table has no header rows, so each key belongs to a
    // destination.
    for (const ActivityRow& row : table_.rows()) keys.push_back(row.key);
    return keys;
}

std::vector<HostSummary> ActivityPageState::menuHosts() const {
    std::vector<HostSummary> hosts;
    if (!connections_) return hosts;
    for (const HostKey& key : menuKeys_) {
        // Looked up at the moment of the action: a host gone since the menu opened is skipped, so
        // the result can be shorter than `menuKeys_` or empty.
        if (const HostSummary* summary = connections_->host(key)) hosts.push_back(*summary);
    }
    return hosts;
}

void ActivityPageState::addRule(const QString& entry) {
    if (!rules_) return;
    // An entry name that is not recognised falls through to `denyHost`, so callers must spell the
    // two other names exactly.
    const auto kind = entry == "allowHost"           ? HostMenu::Entry::allowHost
                      : entry == "blockIPForAllApps" ? HostMenu::Entry::blockIPForAllApps
                                                     : HostMenu::Entry::denyHost;
    const auto rules = HostMenu::rules(kind, menuHosts(), tolva::Date::now());
    // One store and one push for the whole menu; each rule still takes the place of a stored twin.
    if (!rules.empty()) rules_->addRules(rules);
}

void ActivityPageState::showOnGlobe() {
    if (!connections_) return;
    // The selection is set before the page is requested, so the globe finds its host already
    // chosen when it appears.
    connections_->setSelectedHost(HostMenu::globeSelection(menuHosts()));
    if (navigation_) navigation_->setPageRequest(PageRequest{Page::globe});
}

void ActivityPageState::investigate() {
    // Takes just the first of the menu's keys, even when several rows are selected, and does
    // nothing if that host has left the store.
    const HostSummary* summary = connections_ && !menuKeys_.empty() ? connections_->host(menuKeys_.front()) : nullptr;
    // The main window shows the sheet of the destination the navigation names.
    if (summary && navigation_) navigation_->investigate(summary->key.appKey, summary->key.remote);
}

QVariant ActivityPageState::firstRow(const QString& verdict) const {
    // Searches the card list alone, which `refresh` leaves empty in the table layout; the result
    // is then an invalid `QVariant`. Rows that yield no texts are passed over.
    for (int i = 0; i < cards_.rowCount(); ++i) {
        const auto texts = cards_.texts(static_cast<std::size_t>(i));
        if (texts && (verdict.isEmpty() || texts->verdict == verdict)) {
            return cards_.data(cards_.index(i), ActivityRows::RowRole);
        }
    }
    return {};
}

void ActivityPageState::askHistory() {
    const std::string question = ActivityFilter::trimmedQuery(search_.toStdString());
    if (question.empty() || !connections_ || !rules_) return;
    // With the flow log off, the question is kept without an answer, which `history` reports as
    // `answered` false. The search text stays, unlike after an answer.
    if (!rules_->appSettings().flowLogEnabled) {
        history_ = History{question, std::nullopt};
        Q_EMIT historyChanged();
        return;
    }
    history_ = History{question, HistoryQuestion::answer(question, tolva::Date::now(), tolva::Calendar::current(),
                                                         connections_->hosts(), rules_->db().get())};
    Q_EMIT historyChanged();
    // Comes last because it runs `refresh`, and `question` was copied from the search beforehand.
    // As an answer is now present, that refresh sends `historyChanged` again.
    setSearch("");
}

void ActivityPageState::showSampleHistory(const QString& question, int apps) {
    tolva::HistoryAnswer answer;
    const auto known = connections_ ? HistoryQuestion::knownApps(connections_->hosts())
                                    : std::vector<tolva::HistorySearch::KnownApp>{};
    for (int i = 0; i < apps; ++i) {
        // Earlier apps get larger shares. With `apps` at 3 the ranks are 3, 2 and 1, so `sent` is
        // 3,750,000, 2,500,000 and 1,250,000, totalling 7,500,000.
        const auto rank = static_cast<std::int64_t>(apps - i);
        tolva::HistoryAppRow row{.appKey = static_cast<std::size_t>(i) < known.size()
                                               ? known[static_cast<std::size_t>(i)].key
                                               : "path:/opt/sample/app-" + std::to_string(i + 1),
                                 .sent = rank * 1'250'000,
                                 .received = rank * 7'400'000,
                                 .hosts = {"api.example.com", "cdn.example.net"}};
        // The totals are added up before the row is moved from.
        answer.totalSent += row.sent;
        answer.totalReceived += row.received;
        answer.apps.push_back(std::move(row));
    }
    history_ = History{question.toStdString(), std::move(answer)};
    Q_EMIT historyChanged();
}

void ActivityPageState::closeHistory() {
    if (!history_) return;
    history_.reset();
    Q_EMIT historyChanged();
}

QVariantMap ActivityPageState::history() const {
    if (!history_) return {};
    QVariantMap shown{{"question", text(history_->question)}, {"answered", history_->answer.has_value()}};
    // Without an answer the map holds just `question` and `answered`, so a reader must check
    // `answered` before using `summary` or `apps`.
    if (!history_->answer) return shown;
    shown.insert("summary", text(HistoryQuestion::summaryText(*history_->answer)));
    QVariantList apps;
    const std::span<const HostSummary> hosts =
        connections_ ? std::span<const HostSummary>(connections_->hosts()) : std::span<const HostSummary>();
    // The lines are made from the hosts of the moment, not stored with the answer, so an app's
    // name can change while the card is open.
    for (const auto& line : HistoryQuestion::appLines(*history_->answer, hosts)) {
        apps.append(QVariantMap{{"name", text(line.name)},
                                {"known", line.known},
                                {"hosts", text(line.hosts)},
                                {"sent", text(line.sent)},
                                {"received", text(line.received)}});
    }
    shown.insert("apps", apps);
    return shown;
}

// What the texts made between two refreshes share: the time, the locale and calendar (made once,
// not per row), and the texts many rows repeat (an app's name, a place, a verdict's reason, a
// clock time), each made once and shared by the rows that show it.
struct ActivityPageState::RowContext {
    tolva::Date now;
    tolva::Locale locale = tolva::Locale::current();
    tolva::Calendar calendar = tolva::Calendar::current();
    std::unordered_map<std::string, QString> shared;

    const QString& text(const std::string& value) {
        // `try_emplace` does lookup and insertion in one step, and the conversion runs only for a
        // new value. References into an `unordered_map` survive a rehash, so those returned
        // earlier stay valid.
        auto [entry, added] = shared.try_emplace(value);
        if (added) entry->second = QString::fromStdString(value);
        return entry->second;
    }
};

std::optional<ActivityRow::Texts> ActivityPageState::textsOf(const HostKey& key) const {
    // Runs when a view asks for a row, which may be before the services are set or the first
    // refresh has made a context. It may also be after the host has left the store; no texts are
    // given in these cases.
    if (!connections_ || !rules_ || !context_) return std::nullopt;
    const HostSummary* summary = connections_->host(key);
    if (!summary) return std::nullopt;
    return textsOf(*summary, *context_);
}

ActivityRow::Texts ActivityPageState::textsOf(const HostSummary& summary, RowContext& context) const {
    const tolva::Locale& locale = context.locale;
    const tolva::Calendar& calendar = context.calendar;
    const tolva::Date now = context.now;
    // Returns a `QString` by value, which shares its buffer with the map's entry. The row thus
    // stays valid after the next refresh replaces the context.
    const auto shared = [&context](const std::string& value) { return context.text(value); };
    // Dereferenced without a check; the overload taking a key has already made sure that `rules_`
    // is set.
    const RuleStore& rules = *rules_;
    ActivityReasons::Sources sources;
    sources.rule = rules.rule(summary.lastRuleID);
    // `blockBadge` and `blockReason` are filled together, so the test of `blockBadge` further down
    // covers both.
    if (const auto badge = rules.blockReasonBadge(summary.lastRuleID)) {
        sources.blockBadge = ActivityReasons::Reason{badge->text, badge->symbol};
        sources.blockReason = badge->reason;
    }
    sources.blockMascot = rules.blockMascot(summary.lastRuleID);
    sources.killSwitch = rules.filterSettings().killSwitch;
    sources.shields = shields_ ? shields_->current() : nullptr;

    ActivityRow::Texts row;
    row.app = shared(DestinationTexts::appName(summary));
    row.signatureInvalid = summary.app->signatureInvalid;
    row.destination = text(DestinationTexts::displayName(summary, locale));
    row.country = shared(summary.country().value_or(""));
    row.countryName = shared(DestinationTexts::countryName(summary, locale));
    row.verdict = verdictName(summary);
    const auto reason = ActivityReasons::reason(summary, sources);
    row.reason = reason ? shared(reason->text) : QString();
    row.reasonSymbol = shared(reason ? reason->symbol : ActivityReasons::defaultSymbol);
    for (const std::string& name : ActivityReasons::mascots(summary, sources)) row.mascots.append(shared(name));
    row.time = shared(ActivityRowTexts::clockTime(summary.lastSeen, calendar));
    row.tableTime = shared(ActivityRowTexts::tableTime(summary.lastSeen, now, calendar));
    // Needs both the deny verdict and a badge: a host now allowed shows no blocker, even if its
    // last rule has a badge.
    if (summary.verdict == tolva::Action::deny && sources.blockBadge) {
        row.blockedBy = shared(sources.blockReason);
        row.blockedBySymbol = shared(sources.blockBadge->symbol);
        row.blockedByMascot = shared(sources.blockMascot.value_or(""));
    }
    row.dns = text(DestinationTexts::dnsNameText(summary));
    row.dnsHelp = shared(DestinationTexts::dnsNameHelp(summary));
    row.ip = text(summary.ip);
    row.port = shared(DestinationTexts::portText(summary));
    row.category = kindOfTrafficLabel(summary.category);
    row.bytesIn = shared(tolva::fileSizeText(summary.bytesIn));
    row.bytesOut = shared(tolva::fileSizeText(summary.bytesOut));
    // Uses Qt's default locale rather than `context.locale`, which is why `refresh` tracks
    // `QLocale().name()` separately in `RowInputs::numbers`.
    row.open = QLocale().toString(static_cast<qlonglong>(summary.openFlows));
    row.blockedCount = summary.blockedCount;
    return row;
}

QVariantList ActivityPageState::factsOf(const QString& appKey, const QString& remote) const {
    QVariantList facts;
    if (!connections_) return facts;
    // Takes locale and calendar afresh instead of from `context_`, so it does not depend on a
    // refresh having run.
    const auto summary = connections_->hostSummary(HostKey{appKey.toStdString(), remote.toStdString()});
    if (!summary) return facts;
    for (const auto& [label, value] :
         ActivityRowTexts::facts(*summary, tolva::Calendar::current(), tolva::Locale::current())) {
        facts.append(QVariantMap{{"label", text(label)}, {"value", text(value)}});
    }
    return facts;
}

void ActivityPageState::refresh() {
    // Each refresh reports to the batcher, including those set off by a search, sort or layout
    // change.
    batches_.shown();
    std::vector<const HostSummary*> all;
    if (connections_) {
        // These pointers lead into the store's own summaries and are used within this call alone.
        // The rows keep keys and revisions, so nothing dangles when the store changes.
        for (const HostSummary& summary : connections_->hosts()) all.push_back(&summary);
    }
    const tolva::Locale locale = tolva::Locale::current();
    const auto shown = ActivityFilter::matchingHosts(all, search_.toStdString(), locale);
    const tolva::Date now = tolva::Date::now();
    // Replaced before the models get their rows, so texts requested during `setRows` already use
    // the new time and locale. The strings shared since the last refresh are dropped here.
    context_ = std::make_unique<RowContext>(RowContext{.now = now});
    const RowInputs inputs{.locale = locale.identifier(),
                           .numbers = QLocale().name().toStdString(),
                           .timeZone = context_->calendar.timeZoneIdentifier(),
                           .today = context_->calendar.startOfDay(now)};
    // Catches changes no signal announces, such as midnight: `today` moves on and the rows' texts
    // are made again. The first refresh differs as well, since `rowInputs_` starts without a day.
    // This has to precede `rowFor`, which copies `textsRevision_`.
    if (inputs != rowInputs_) {
        rowInputs_ = inputs;
        ++textsRevision_;
    }

    const auto rowFor = [&](const HostSummary& summary) {
        return ActivityRow{.key = summary.key,
                           .summaryRevision = summary.revision,
                           .textsRevision = textsRevision_,
                           .isNew = ActivityFilter::isNew(summary, now)};
    };
    std::vector<ActivityRow> cardRows;
    std::vector<ActivityRow> tableRows;
    // Fills just the layout on show; the other model receives an empty list below.
    if (layout_ == ActivityFilter::Layout::cards) {
        for (const auto& section : ActivityFilter::sections(shown, now, context_->calendar)) {
            cardRows.push_back(ActivityRow{.header = true,
                                           .title = text(tolva::title(section.group)),
                                           .count = static_cast<int>(section.items.size())});
            for (const HostSummary* summary : section.items) cardRows.push_back(rowFor(*summary));
        }
    } else {
        for (const HostSummary* summary : sort_.sorted(shown, locale)) tableRows.push_back(rowFor(*summary));
    }
    for (ActivityRow& row : tableRows) row.selected = selection_.contains(row.key);
    // A new card slides in the first time it is shown; one that the search hid and shows again
    // stays in place. Cards stop counting as new after a few seconds and are forgotten then.
    std::unordered_set<HostKey, HostKeyHash> entered;
    for (ActivityRow& row : cardRows) {
        if (row.header || !row.isNew) continue;
        // `entered_` still holds the previous refresh's keys here, so a card seen then does not
        // slide in twice. The new set is built apart and swapped in afterwards.
        row.slideIn = !entered_.contains(row.key);
        entered.insert(row.key);
    }
    // Walks all hosts, not the matching ones. A card shown at 0 s, hidden by a search at 1 s and
    // shown again at 2 s is kept here and stays in place; by 4 s it is no longer new and drops
    // out.
    for (const HostSummary* summary : all) {
        if (entered_.contains(summary->key) && ActivityFilter::isNew(*summary, now)) entered.insert(summary->key);
    }
    entered_ = std::move(entered);
    cards_.setRows(std::move(cardRows));
    table_.setRows(std::move(tableRows));

    hasHosts_ = !all.empty();
    // The order of the tests matters: with no hosts at all `shown` is empty too, and "noMatch"
    // would be wrong.
    content_ = all.empty()                                ? "empty"
               : shown.empty()                            ? "noMatch"
               : layout_ == ActivityFilter::Layout::table ? "table"
                                                          : "cards";
    // Sent once the models, `hasHosts_` and `content_` are all in place, since listeners read them
    // on this signal.
    Q_EMIT rowsChanged();
    if (history_ && history_->answer) Q_EMIT historyChanged();  // its app names come from the summaries
}

// The services are held in `QPointer`s and not owned, so this getter and the next three return
// null once the object has been destroyed elsewhere.
ConnectionStore* ActivityPageState::connections() const { return connections_; }

RuleStore* ActivityPageState::rules() const { return rules_; }

ShieldService* ActivityPageState::shields() const { return shields_; }

Navigation* ActivityPageState::navigation() const { return navigation_; }

}  // namespace sentora
