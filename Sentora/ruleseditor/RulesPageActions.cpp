/*
 * Turns calls from QML into changes of the stored rules, with two pieces of page state in between:
 * the ids waiting for a delete confirmation and the menu's target. Deleting takes two calls, a
 * request that fills the waiting set and a confirmation that empties it and calls the store.
 * Opening a menu fixes the target that the later menu and menuAction calls work from. Row ids
 * arrive as text, and one that cannot be read ends the call without effect. The editor is handed
 * callbacks, so its save comes back here and reaches the store as an upsert.
 */
#include "ruleseditor/RulesPageState.h"

#include "connections/ConnectionStore.h"
#include "foundation/Localization.h"
#include "rules/RuleFiles.h"
#include "rules/RuleStore.h"
#include "ruleseditor/PageText.h"
#include "ruleseditor/RuleEditSheet.h"
#include "ruleseditor/RuleMenu.h"

// The Rules page's actions: the two-step delete, the rule menu, the switches, export and the
// editor. Every change of a rule goes to the store.
namespace sentora {

using PageText::idText;
using PageText::text;
using tolva::localized;
using tolva::localizedFormat;

namespace {

// A new rule starts as the block of an address still to be typed, for any app, port and protocol.
tolva::Rule freshRule(tolva::Date now) {
    tolva::Rule rule;
    // The id is in no store yet, which is how openEditor later tells this rule from a stored one.
    rule.id = tolva::UUID::random();
    rule.direction = tolva::Direction::outbound;
    rule.remote = tolva::RemoteMatcher::ip("");
    rule.proto = tolva::NetProto::any;
    rule.action = tolva::Action::deny;
    rule.lifetime = tolva::Lifetime::forever();
    rule.enabled = true;
    rule.createdAt = now;
    return rule;
}

}  // namespace

// ---- Delete ----

void RulesPageState::askToDelete(std::set<tolva::UUID> ids) {
    // An empty set never becomes pending, so an open confirmation counts at least one rule. A
    // later request replaces the waiting ids.
    if (ids.empty()) return;
    pendingDelete_ = std::move(ids);
    Q_EMIT pendingDeleteChanged();
}

void RulesPageState::requestDeleteSelection() { askToDelete(selection_.ids()); }

void RulesPageState::requestDelete(const QString& id) {
    if (const auto ruleID = PageText::ruleID(id)) askToDelete({*ruleID});
}

void RulesPageState::confirmDelete() {
    if (pendingDelete_ && rules_) {
        // The ids are copied because the reset below destroys the set they come from.
        const auto ids = *pendingDelete_;
        pendingDelete_.reset();
        rules_->deleteRules(ids);
        // Ids of deleted rules left in the selection would still count in the toolbar's titles and
        // would keep exportTo from taking all rules.
        selection_.remove(ids);
        selectionMoved();
    }
    // Also runs when the store is gone, so that the confirmation closes then too. After a delete
    // the set is already empty and only the signal matters.
    cancelDelete();
}

void RulesPageState::cancelDelete() {
    pendingDelete_.reset();
    Q_EMIT pendingDeleteChanged();
}

QString RulesPageState::deleteTitle() const {
    return pendingDelete_ ? text(RuleMenu::confirmationTitle(pendingDelete_->size())) : QString();
}

QString RulesPageState::deleteMessage() const { return text(RuleMenu::confirmationMessage()); }

// ---- Menu ----

void RulesPageState::openMenu(const QString& id) {
    const auto ruleID = PageText::ruleID(id);
    if (!ruleID) return;
    // Worked out once here: the target stays as it is until the next openMenu, whatever is
    // selected meanwhile.
    menuTarget_ = RuleMenu::target(*ruleID, selection_.ids());
    menuRow_ = *ruleID;
    Q_EMIT menuChanged();
}

QVariantList RulesPageState::menu() const {
    QVariantList items;
    if (!rules_ || menuTarget_.empty()) return items;
    // A simple row's menu also switches that row's own rule between quick and not; the table has
    // a column for it.
    if (const tolva::Rule* row = rules_->rule(menuRow_); row && !expert_) {
        items.append(QVariantMap{{"kind", "quick"},
                                 {"title", text(localized("Quick: check before every other rule"))},
                                 {"enabled", true},
                                 {"checkable", true},
                                 {"checked", row->isQuick()}});
    }
    for (const auto& item : RuleMenu::items(menuTarget_, rules_->rules())) {
        const char* kind = item.kind == RuleMenu::Item::Kind::edit           ? "edit"
                           : item.kind == RuleMenu::Item::Kind::enableGroup  ? "enableGroup"
                           : item.kind == RuleMenu::Item::Kind::disableGroup ? "disableGroup"
                                                                             : "remove";
        items.append(QVariantMap{{"kind", kind}, {"title", text(item.title)}, {"enabled", item.enabled}});
    }
    return items;
}

void RulesPageState::menuAction(const QString& kind) {
    if (!rules_ || menuTarget_.empty()) return;
    // Editing needs a single target rule; with two or more, no branch of this chain applies and
    // nothing happens.
    if (kind == "edit" && menuTarget_.size() == 1) {
        editTarget(idText(*menuTarget_.begin()));
    } else if (kind == "enableGroup" || kind == "disableGroup") {
        if (const auto group = RuleMenu::group(menuTarget_, rules_->rules())) {
            rules_->setGroupEnabled(kind == "enableGroup", *group);
        }
    } else if (kind == "remove") {
        // Only opens the confirmation; the rules stay until confirmDelete.
        askToDelete(menuTarget_);
    } else if (const tolva::Rule* row = rules_->rule(menuRow_); kind == "quick" && row) {
        // Flips the value stored at this moment, for the clicked row's rule alone even when the
        // target holds several.
        rules_->setQuick(!row->isQuick(), row->id);
    }
}

// ---- Rules ----

void RulesPageState::setRuleEnabled(const QString& id, bool on) {
    // No redraw here: the page follows when the store emits rulesChanged.
    if (const auto ruleID = PageText::ruleID(id); ruleID && rules_) rules_->setEnabled(on, *ruleID);
}

void RulesPageState::setRuleQuick(const QString& id, bool on) {
    if (const auto ruleID = PageText::ruleID(id); ruleID && rules_) rules_->setQuick(on, *ruleID);
}

bool RulesPageState::exportTo(const QUrl& file) {
    if (!rules_ || !files_) return false;
    std::vector<tolva::Rule> chosen;
    for (const auto& rule : rules_->rules()) {
        // Selected rules go out in the store's order, not the table's, and include those a filter
        // hides at the moment.
        if (selection_.empty() || selection_.contains(rule.id)) chosen.push_back(rule);
    }
    return files_->exportRules(file.toLocalFile(), chosen);
}

// ---- Editor ----

void RulesPageState::addRule() { openEditor(freshRule(now())); }

void RulesPageState::edit(const QString& id) {
    // The row's rule as the page shows it.
    const auto ruleID = PageText::ruleID(id);
    if (!ruleID || !rules_) return;
    if (const tolva::Rule* rule = rules_->rule(*ruleID)) openEditor(*rule);
}

void RulesPageState::editTarget(const QString& id) {
    const auto ruleID = PageText::ruleID(id);
    if (!ruleID || !rules_) return;
    const auto target = RuleMenu::target(*ruleID, selection_.ids());
    // With several rules in the target, the set's first id is opened, which need not be the
    // clicked row.
    if (const tolva::Rule* rule = rules_->rule(*target.begin())) openEditor(*rule);
}

void RulesPageState::openEditor(const tolva::Rule& rule) {
    if (!rules_) return;
    closeEditor();
    std::vector<tolva::AppIdentity> seen;
    if (connections_) {
        for (const auto& app : connections_->apps()) seen.push_back(app.app);
    }
    std::vector<std::string> profiles;
    for (const auto& profile : rules_->appSettings().profiles) profiles.push_back(profile.name);
    // storedRules holds its own copy of the QPointer, so it gives an empty list once the store is
    // destroyed. save returns nothing on success and an error text on failure.
    RuleEditSheetState::Context context{
        .storedRules = [store = rules_] { return store ? store->rules() : std::vector<tolva::Rule>{}; },
        .apps = RuleEdit::offeredApps(seen, rules_->rules()),
        .profiles = std::move(profiles),
        .save = [this](const tolva::Rule& edited) -> std::optional<std::string> {
            if (!rules_) return localized("The rule could not be saved.");
            const auto stored = rules_->upsert(edited);
            if (!stored) return localizedFormat("The rule could not be saved: %@", {stored.error()});
            return std::nullopt;
        },
        .close = [this] { closeEditor(); },
    };
    // The second argument is true when the store has no rule with this id: true for the rule
    // addRule makes, false for a row's rule.
    editor_ = new RuleEditSheetState(rule, !rules_->rule(rule.id), std::move(context), this);
    Q_EMIT editorChanged();
}

void RulesPageState::closeEditor() {
    if (!editor_) return;
    // The sheet's own close callback leads here, so a direct delete would destroy an object whose
    // call is still running. The pointer is cleared before the signal so that listeners find no
    // editor.
    editor_->deleteLater();
    editor_ = nullptr;
    Q_EMIT editorChanged();
}

}  // namespace sentora
