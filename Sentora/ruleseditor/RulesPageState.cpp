/*
 * Keeps the rows of the Rules page in step with the store and works out which are shown, in what
 * order and with which texts. A change of rules, usage or host names first brings rows_ up to date
 * in remakeRows; then refresh filters, sorts and hands lines to the list or the table. Filter,
 * order and mode changes need only refresh. The sequence matters, since refresh finds rows by the
 * positions of their rules in the store. Selection and open details skip both steps and just mark
 * the present lines again.
 */
#include "ruleseditor/RulesPageState.h"

#include <QDateTime>
#include <QLocale>
#include <QSettings>
#include <algorithm>
#include <limits>

#include "connections/ConnectionStore.h"
#include "foundation/Localization.h"
#include "locale/LocaleFormat.h"
#include "naming/FriendlyAppName.h"
#include "rulelist/RuleFile.h"
#include "rules/RuleFiles.h"
#include "rules/RuleStore.h"
#include "ruleseditor/PageText.h"
#include "scheduling/Scheduler.h"
#include "wording/RuleSentence.h"
#include "wording/RuleUsageText.h"

namespace sentora {

using PageText::idText;
using PageText::text;
using tolva::localized;
using tolva::localizedFormat;

namespace {

// `both` leaves the switch on purpose, so that the last return serves it and also any value
// outside the enum.
const char* directionSymbol(tolva::Direction direction) {
    switch (direction) {
        case tolva::Direction::outbound: return "arrow.up";
        case tolva::Direction::inbound: return "arrow.down";
        case tolva::Direction::both: break;
    }
    return "arrow.left.arrow.right";
}

// Used for the details of a simple row; the table shows the row's own directionText instead.
std::string directionWords(tolva::Direction direction) {
    // Rule direction.
    switch (direction) {
        case tolva::Direction::outbound: return localized("Outgoing");
        case tolva::Direction::inbound: return localized("Incoming");
        case tolva::Direction::both: break;
    }
    return localized("Both ways");
}

}  // namespace

RulesPageState::RulesPageState(QObject* parent) : RulesPageState(std::make_unique<QSettings>(), parent) {}

// locale_ is declared before index_ and appKeys_, so it is ready when they are built from it. A
// missing or unknown stored order leaves the default, recentlyUsed, and a missing mode gives the
// simple list.
RulesPageState::RulesPageState(std::unique_ptr<QSettings> settings, QObject* parent)
    : QObject(parent),
      settings_(std::move(settings)),
      locale_(tolva::Locale::current()),
      index_(locale_),
      appKeys_(locale_) {
    expert_ = settings_->value(expertKey, false).toBool();
    if (const auto stored =
            tolva::fromRawValue<tolva::RuleListSort>(settings_->value(listSortKey).toString().toStdString())) {
        listSort_ = *stored;
    }
    // The lists get their texts through these callbacks. Capturing the page is possible because
    // both lists are its members and do not outlive it.
    list_.setMakeTexts([this](const RuleLine& line) { return listTexts(line); });
    table_.setMakeTexts([this](const RuleLine& line) { return tableTexts(line); });
}

// Defined here, where QSettings is a complete type: the header only declares it, and a unique_ptr
// cannot delete an incomplete type.
RulesPageState::~RulesPageState() = default;

// ---- Services ----

RuleStore* RulesPageState::rules() const { return rules_; }

void RulesPageState::setRules(RuleStore* rules) {
    if (rules_ == rules) return;
    // Without this the former store would go on triggering rebuilds of a page that no longer shows
    // it.
    if (rules_) disconnect(rules_, nullptr, this, nullptr);
    rules_ = rules;
    if (rules_) {
        connect(rules_, &RuleStore::rulesChanged, this, &RulesPageState::rulesChanged);
        // Hits and last use change the rows but not the rules, so the search index is left as it
        // is.
        connect(rules_, &RuleStore::usageChanged, this, [this] {
            remakeRows();
            refresh();
        });
    }
    Q_EMIT servicesChanged();
    // Runs for a null store as well, which empties the index and the rows.
    rulesChanged();
}

ConnectionStore* RulesPageState::connections() const { return connections_; }

void RulesPageState::setConnections(ConnectionStore* connections) {
    if (connections_ == connections) return;
    if (connections_) disconnect(connections_, nullptr, this, nullptr);
    connections_ = connections;
    if (connections_) connect(connections_, &ConnectionStore::dnsNamesChanged, this, &RulesPageState::dnsNamesChanged);
    Q_EMIT servicesChanged();
    // Another source may know other host names, and these are part of a row.
    remakeRows();
    refresh();
}

Scheduler* RulesPageState::scheduler() const { return scheduler_; }

void RulesPageState::setScheduler(Scheduler* scheduler) {
    if (scheduler_ == scheduler) return;
    scheduler_ = scheduler;
    Q_EMIT servicesChanged();
    // The filter is given the time from now(), which reads the new scheduler from here on.
    refresh();
}

RuleFiles* RulesPageState::ruleFiles() const { return files_; }

void RulesPageState::setRuleFiles(RuleFiles* files) {
    if (files_ == files) return;
    // No refresh is needed, because the rows do not depend on the files.
    files_ = files;
    Q_EMIT servicesChanged();
}

void RulesPageState::rulesChanged() {
    const auto& rules = rules_ ? rules_->rules() : std::vector<tolva::Rule>{};
    // The index has to follow the rules before refresh asks it for positions, or it would answer
    // for the former list.
    index_.update(rules);
    // Worked out once per change of the rules, so that dnsNamesChanged need not search them each
    // time a name arrives.
    hasAddressRules_ = std::ranges::any_of(
        rules, [](const tolva::Rule& rule) { return rule.remote.kind() == tolva::RemoteMatcher::Kind::ip; });
    remakeRows();
    refresh();
}

// Only address rules show names the connections learn.
void RulesPageState::dnsNamesChanged() {
    if (!hasAddressRules_) return;
    remakeRows();
    refresh();
}

// Moves the old rows into a map by rule id, then walks the store's rules in order and takes over
// an old row whose rule, hits, last use and host name are all as before; otherwise it makes a new
// one. Say B of the rules A, B, C gets one more hit and C is deleted: A's row is reused, B gets a
// new row, and the old rows of B and C stay in the map to be forgotten. A reused row keeps its
// address, under which the table sort stores its keys.
void RulesPageState::remakeRows() {
    static const RuleSearch::DNSNames noNames;
    static const std::vector<tolva::Rule> noRules;
    const auto& rules = rules_ ? rules_->rules() : noRules;
    const auto& names = connections_ ? connections_->dnsNames() : noNames;
    std::unordered_map<tolva::UUID, std::shared_ptr<const tolva::RuleRow>> made;
    made.reserve(rows_.size());
    for (auto& row : rows_) made.emplace(row->id(), std::move(row));
    rows_.clear();
    rows_.reserve(rules.size());
    for (const tolva::Rule& rule : rules) {
        const auto used = rules_->usage().find(rule.id);
        const bool hasUsage = used != rules_->usage().end();
        const std::int64_t hits = hasUsage ? used->second.hits : 0;
        const auto lastUsed = hasUsage ? std::optional(used->second.lastUsed) : std::nullopt;
        auto name = RuleSearch::dnsName(rule, names);
        const auto known = made.find(rule.id);
        // A missing host name is compared as the dash, so that a rule without a name before and
        // now counts as unchanged.
        const bool unchanged = known != made.end() && known->second->rule == rule && known->second->hits == hits &&
                               known->second->lastUsed == lastUsed &&
                               known->second->dnsText == (name ? *name : std::string("—"));
        rows_.push_back(unchanged ? known->second
                                  : std::make_shared<const tolva::RuleRow>(rule, hits, lastUsed, std::move(name)));
        // A reused row must leave the map, or the loop below would throw away the keys kept for
        // it.
        if (unchanged) made.erase(known);
    }
    // The rows that go are forgotten while they still stand, so no new row can take their place.
    for (const auto& [id, gone] : made) {
        sort_.forget(gone.get());
        appKeys_.forget(gone.get());
    }
}

// The page's one source of time, so that filtering, relative times and a new rule's creation date
// follow the same clock.
tolva::Date RulesPageState::now() const { return scheduler_ ? scheduler_->now() : tolva::Date::now(); }

// ---- Filters and orders ----

QString RulesPageState::search() const { return text(filters_.search); }

void RulesPageState::setSearch(const QString& search) {
    // Setting the present value again would otherwise cost a whole filter and sort pass; the
    // setters below guard themselves the same way.
    if (search.toStdString() == filters_.search) return;
    filters_.search = search.toStdString();
    Q_EMIT filtersChanged();
    refresh();
}

QVariant RulesPageState::groupFilter() const { return filters_.group ? QVariant(text(*filters_.group)) : QVariant(); }

void RulesPageState::setGroupFilter(const QVariant& group) {
    // A null from QML counts like undefined: both lift the group filter.
    const auto chosen =
        group.isValid() && !group.isNull() ? std::optional(group.toString().toStdString()) : std::nullopt;
    if (chosen == filters_.group) return;
    filters_.group = chosen;
    Q_EMIT filtersChanged();
    refresh();
}

QString RulesPageState::groupTitle() const { return text(filters_.group.value_or(localized("All groups"))); }

QStringList RulesPageState::groupNames() const {
    QStringList names;
    if (rules_) {
        for (const auto& name : rules_->groupNames()) names.append(text(name));
    }
    return names;
}

void RulesPageState::setUnusedOnly(bool on) {
    if (on == filters_.unusedOnly) return;
    filters_.unusedOnly = on;
    Q_EMIT filtersChanged();
    refresh();
}

void RulesPageState::setExpert(bool expert) {
    if (expert == expert_) return;
    expert_ = expert;
    settings_->setValue(expertKey, expert);
    Q_EMIT expertChanged();
    refresh();
}

QString RulesPageState::listSort() const { return text(std::string(tolva::rawValue(listSort_))); }

void RulesPageState::setListSort(const QString& sort) {
    const auto chosen = tolva::fromRawValue<tolva::RuleListSort>(sort.toStdString());
    // A name that is no known order is dropped here, so the settings below only get a value the
    // constructor can read back.
    if (!chosen || *chosen == listSort_) return;
    listSort_ = *chosen;
    settings_->setValue(listSortKey, sort);
    Q_EMIT listSortChanged();
    refresh();
}

QString RulesPageState::listSortTitle() const { return text(tolva::title(listSort_)); }

QVariantList RulesPageState::sortOptions() const {
    QVariantList options;
    for (const auto sort : tolva::allCases<tolva::RuleListSort>()) {
        options.append(
            QVariantMap{{"id", text(std::string(tolva::rawValue(sort)))}, {"title", text(tolva::title(sort))}});
    }
    return options;
}

// ---- Rows ----

std::vector<RuleLine> RulesPageState::marked(std::vector<RuleLine> lines) const {
    for (RuleLine& line : lines) {
        // Headers are made without a row, and the lines below read it.
        if (line.header) continue;
        line.selected = selection_.contains(line.row->id());
        line.expanded = expanded_.contains(line.row->id());
    }
    return lines;
}

void RulesPageState::refresh() {
    static const RuleSearch::DNSNames noNames;
    std::vector<std::size_t> positions;
    // Positions found among the store's rules are used on rows_, so both must have the same
    // length. If the store has already changed and remakeRows has not run yet, nothing is shown,
    // rather than reading past the end.
    if (rules_ && rows_.size() == rules_->rules().size()) {
        positions = index_.visible(rules_->rules(), filters_, rules_->usage(),
                                   connections_ ? connections_->dnsNames() : noNames, now());
    }
    // Plain pointers are enough for sorting, since rows_ owns the rows throughout this call.
    std::vector<const tolva::RuleRow*> shown;
    shown.reserve(positions.size());
    for (const std::size_t position : positions) shown.push_back(rows_[position].get());
    // Joins two levels of indexes: `positions` points into rows_, while the sections and the sort
    // return places in `shown`. With positions {2, 5, 7} and a table order of {1, 0, 2}, the lines
    // show rows_[5], rows_[2] and rows_[7].
    const auto rowAt = [&](std::size_t visible) { return rows_[positions[visible]]; };

    const bool anyRules = rules_ && !rules_->rules().empty();
    // Having no rules wins over having no match, and both win over the chosen mode: ten rules and
    // a search that finds none give "noMatch" in the expert view too.
    const QString content = !anyRules ? "empty" : shown.empty() ? "noMatch" : expert_ ? "table" : "list";
    std::vector<RuleLine> listLines;
    std::vector<RuleLine> tableLines;
    if (content == "list") {
        listLines.reserve(shown.size() + 4);
        bool first = true;
        for (const auto& section : tolva::sections(listSort_, shown, appKeys_)) {
            // std::exchange hands out true for the first header and false for those after it.
            listLines.push_back({.header = true,
                                 .origin = section.origin,
                                 .count = static_cast<int>(section.positions.size()),
                                 .first = std::exchange(first, false)});
            for (const std::size_t i : section.positions) listLines.push_back({.row = rowAt(i)});
        }
    } else if (content == "table") {
        const auto order = sort_.order(shown, locale_);
        tableLines.reserve(order.size());
        for (const std::size_t i : order) tableLines.push_back({.row = rowAt(i)});
    }
    // Both lists are set each time, so the one not in use is emptied and keeps no rows from an
    // earlier mode.
    list_.setLines(marked(std::move(listLines)));
    table_.setLines(marked(std::move(tableLines)));
    content_ = content;
    Q_EMIT rowsChanged();
}

// Selection and open details only mark lines: the lists keep their rows and place.
void RulesPageState::selectionMoved() {
    list_.setLines(marked(list_.lines()));
    table_.setLines(marked(table_.lines()));
    Q_EMIT selectionChanged();
}

QVariantMap RulesPageState::listTexts(const RuleLine& line) const {
    if (line.header) {
        return {{"title", text(tolva::detail(line.origin))},
                {"count", text(tolva::LocaleFormat::integer(line.count, locale_))},
                {"first", line.first}};
    }
    const tolva::RuleRow& row = *line.row;
    const tolva::Rule& rule = row.rule;
    const tolva::RuleOrigin origin = tolva::ruleOrigin(rule);
    // A rule of origin `yours` shows its group's name when it has one; other origins keep their
    // own chip even if a group is set.
    const std::string chip = origin == tolva::RuleOrigin::yours && rule.group ? *rule.group : tolva::chip(origin);
    // lastUsed is counted from now() at the moment of this call. It stays empty for a rule without
    // a recorded use, where the table says "Never".
    return {
        {"id", idText(rule.id)},
        {"enabled", rule.enabled},
        {"appName", text(tolva::FriendlyAppName::anyApp(rule.app))},
        {"appPath", rule.app ? text(rule.app->path) : QString()},
        {"sentence", text(tolva::RuleSentence::lifetimeText(rule))},
        {"help", text(tolva::RuleSentence::sentence(rule))},
        {"blocked", rule.action == tolva::Action::deny},
        {"usage", text(tolva::RuleUsageText::text(row.hits, locale_))},
        {"lastUsed", row.lastUsed ? text(tolva::LocaleFormat::relativeTime(row.lastUsed->secondsSince(now()), locale_))
                                  : QString()},
        {"chip", text(chip)},
        {"quick", rule.isQuick()},
    };
}

// Reads line.row without a check, because refresh puts no headers among the table's lines.
QVariantMap RulesPageState::tableTexts(const RuleLine& line) const {
    const tolva::RuleRow& row = *line.row;
    const tolva::Rule& rule = row.rule;
    const bool blocked = rule.action == tolva::Action::deny;
    // dnsMissing and neverUsed mark texts that are mere placeholders, so that QML need not compare
    // the translated text.
    return {
        {"id", idText(rule.id)},
        {"enabled", rule.enabled},
        {"quick", rule.isQuick()},
        {"action", text(localized(blocked ? "Block" : "Allow"))},
        {"blocked", blocked},
        {"appName", text(tolva::FriendlyAppName::anyApp(rule.app))},
        {"appPath", rule.app ? text(rule.app->path) : QString()},
        {"help", text(tolva::RuleSentence::sentence(rule))},
        {"remote", text(row.remoteText)},
        {"dns", text(row.dnsText)},
        {"dnsMissing", row.dnsText == "—"},
        {"port", text(row.portText)},
        {"directionSymbol", directionSymbol(rule.direction)},
        {"directionText", text(row.directionText)},
        {"lifetime", text(row.lifetimeText)},
        {"profile", text(row.profileText)},
        {"group", text(row.groupText)},
        {"hits", text(tolva::LocaleFormat::integer(row.hits, locale_))},
        {"lastUsed", row.lastUsed ? text(tolva::LocaleFormat::relativeTime(row.lastUsed->secondsSince(now()), locale_))
                                  : text(localized("Never"))},
        {"neverUsed", !row.lastUsed.has_value()},
        {"note", text(row.noteText)},
    };
}

QVariantList RulesPageState::detailsOf(const QString& id) const {
    const auto ruleID = PageText::ruleID(id);
    // Searches the simple list's lines, not the store: a rule that is filtered out gives no facts,
    // nor does any rule while the table is shown. The header test comes first because a header has
    // no row, and an unreadable id matches nothing.
    const auto found = std::ranges::find_if(
        list_.lines(), [&](const RuleLine& line) { return !line.header && ruleID && line.row->id() == *ruleID; });
    if (found == list_.lines().end()) return {};
    const tolva::RuleRow& row = *found->row;
    const tolva::Rule& rule = row.rule;
    QVariantList facts;
    // Only the label is translated here; a value must arrive ready to show.
    const auto fact = [&](const std::string& label, const std::string& value) {
        facts.append(QVariantMap{{"label", text(localized(label))}, {"value", text(value)}});
    };
    // A program without a signing id is identified by its path after the dot.
    fact("App", rule.app ? rule.app->displayName() + " \u00B7 " + rule.app->signingID.value_or(rule.app->path)
                         : localized("Any app"));
    // The host name follows the address in brackets; the dash means there is none, and the address
    // then stands alone.
    fact("Server", row.dnsText == "—" ? row.remoteText : row.remoteText + "  (" + row.dnsText + ")");
    fact("Port", row.portText);
    fact("Direction", directionWords(rule.direction));
    fact("How long", row.lifetimeText);
    fact("Profile", row.profileText);
    // Group and note are left out when empty, while the other facts are given for every rule.
    if (!row.groupText.empty()) fact("Group", row.groupText);
    if (!row.noteText.empty()) fact("Note", row.noteText);
    // Qt takes whole milliseconds: 1.5 seconds since 1970 become 1500, and the cast cuts off
    // anything finer.
    const QDateTime created =
        QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(rule.createdAt.secondsSince1970 * 1000));
    // Made from the page's locale, so that the date matches the numbers formatted with it instead
    // of Qt's default locale.
    const QLocale locale(QString::fromStdString(locale_.identifier()));
    fact("Created", (locale.toString(created.date(), QLocale::ShortFormat) + " " +
                     locale.toString(created.time(), QLocale::ShortFormat))
                        .toStdString());
    return facts;
}

// ---- Selection and details ----

void RulesPageState::select(const QString& id, const QString& click) {
    const auto ruleID = PageText::ruleID(id);
    if (!ruleID) return;
    // Any word other than these two counts as a plain click.
    const auto kind = click == "toggle"   ? RuleSelection::Click::toggle
                      : click == "extend" ? RuleSelection::Click::extend
                                          : RuleSelection::Click::plain;
    // Passes the ids of the view in use, in their shown order, so that a range follows what is on
    // screen.
    selection_.click(*ruleID, kind, (expert_ ? table_ : list_).rowIDs());
    selectionMoved();
}

void RulesPageState::toggleDetails(const QString& id) {
    const auto ruleID = PageText::ruleID(id);
    if (!ruleID) return;
    // erase returns how many ids it removed: 0 means the details were closed, so they are opened
    // now.
    if (!expanded_.erase(*ruleID)) expanded_.insert(*ruleID);
    selectionMoved();
}

void RulesPageState::expandFirstRow() {
    const auto ids = list_.rowIDs();
    if (!ids.empty()) toggleDetails(idText(ids.front()));
}

bool RulesPageState::openFirstRowMenu() {
    const auto ids = (expert_ ? table_ : list_).rowIDs();
    if (ids.empty()) return false;
    openMenu(idText(ids.front()));
    return true;
}

void RulesPageState::showExpert(bool expert) {
    if (expert == expert_) return;
    expert_ = expert;
    Q_EMIT expertChanged();
    refresh();
}

void RulesPageState::selectFirstRows(int count) {
    const auto ids = (expert_ ? table_ : list_).rowIDs();
    // A negative count is raised to 0 before the cast; as a size_t, -1 would be a huge number and
    // take in every row.
    for (std::size_t i = 0; i < ids.size() && i < static_cast<std::size_t>(std::max(count, 0)); ++i) {
        // Toggle clicks let the selection grow row by row, as Ctrl-clicks would.
        selection_.click(ids[i], RuleSelection::Click::toggle, ids);
    }
    selectionMoved();
}

void RulesPageState::editFirstOfKind(const QString& kind) {
    if (!rules_) return;
    const auto wanted = tolva::fromRawValue<RuleEditorForm::Kind>(kind.toStdString());
    for (const auto& rule : rules_->rules()) {
        // An unknown `kind` leaves `wanted` empty, so no rule matches and the call ends with a new
        // rule in the editor.
        if (wanted && RuleEditorForm::kindOf(rule.remote) == *wanted) return openEditor(rule);
    }
    addRule();
}

QString RulesPageState::deleteSelectionTitle() const {
    return text(localizedFormat("Delete %lld", {selection_.size()}));
}

QString RulesPageState::exportHelp() const {
    const std::string extension(tolva::RuleFile::fileExtension);
    return text(selection_.empty()
                    ? localizedFormat("Save all rules to a Vigila rule file (.%@)", {extension})
                    : localizedFormat("Save the selected rules to a Vigila rule file (.%@)", {extension}));
}

QString RulesPageState::importHelp() const {
    return text(localizedFormat("Import rules from a Vigila rule file (.%@ or .txt)",
                                {std::string(tolva::RuleFile::fileExtension)}));
}

// ---- Expert table ----

QVariantList RulesPageState::columns() const {
    QVariantList list;
    // tableWidth_ is 0 until the view reports a width. Infinity then stands for no limit, so that
    // the columns are not fitted into nothing.
    const auto widths = columns_.fitted(tableWidth_ > 0 ? tableWidth_ : std::numeric_limits<double>::infinity());
    for (const auto column : columns_.visible()) {
        const auto& spec = RuleColumns::Layout::spec(column);
        list.append(QVariantMap{{"id", spec.identifier},
                                {"title", text(localized(spec.title))},
                                {"width", widths.at(column)},
                                {"sortable", spec.sortable}});
    }
    return list;
}

QVariantList RulesPageState::allColumns() const {
    QVariantList list;
    // Hidden columns are included, so that they can be offered for showing again; columns() goes
    // through the visible ones alone.
    for (const auto column : columns_.order) {
        const auto& spec = RuleColumns::Layout::spec(column);
        list.append(QVariantMap{
            {"id", spec.identifier}, {"title", text(localized(spec.title))}, {"shown", columns_.shown.at(column)}});
    }
    return list;
}

QString RulesPageState::sortColumn() const {
    // The deciding key can be a field without a column, such as the creation date the sort starts
    // with; the name is then empty.
    const auto column = sort_.column();
    return column ? RuleColumns::Layout::spec(*column).identifier : QString();
}

// Relies on the sort having at least one key, since front() on an empty vector is undefined.
bool RulesPageState::sortAscending() const { return sort_.keys().front().ascending; }

void RulesPageState::sortBy(const QString& column) {
    const auto named = RuleColumns::Layout::columnNamed(column.toStdString());
    if (!named) return;
    // click() reports nothing, so the keys are copied and compared. A column without a field
    // leaves them equal, and signal and refresh are skipped; a second click on the deciding column
    // turns its direction and counts as a change.
    const auto before = sort_.keys();
    sort_.click(*named);
    if (sort_.keys() == before) return;
    Q_EMIT sortChanged();
    refresh();
}

void RulesPageState::setColumnShown(const QString& column, bool shown) {
    // The signal depends on the layout's answer. No refresh is needed, because tableTexts fills in
    // its texts without asking which columns are shown.
    if (columns_.showNamed(column.toStdString(), shown)) Q_EMIT columnsChanged();
}

void RulesPageState::moveColumn(const QString& column, int position) {
    if (columns_.moveNamed(column.toStdString(), position)) Q_EMIT columnsChanged();
}

void RulesPageState::resizeColumn(const QString& column, double width) {
    if (columns_.resizeNamed(column.toStdString(), width)) Q_EMIT columnsChanged();
}

void RulesPageState::setTableWidth(double width) {
    if (width == tableWidth_) return;
    // Only the number is kept; the widths are fitted when the signal makes QML read columns()
    // again.
    tableWidth_ = width;
    Q_EMIT columnsChanged();
}

}  // namespace sentora
