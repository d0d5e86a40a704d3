/*
 * Presents the rule editor to QML on top of a single RuleEditSheet. Getters work out their value
 * from the sheet on each read; setters write to it and emit the one shared signal, changed, on
 * which QML reads the notifying properties again. Changes to the rule itself go through edit(),
 * while the app, kind, destination and port texts are compared and set directly, and become part
 * of the rule only when commit() validates them. commit() then saves through the context's
 * callback and either closes the sheet or shows the reason it could not.
 */
#include "ruleseditor/RuleEditSheetState.h"

#include <QVariantMap>
#include <algorithm>

#include "foundation/Localization.h"
#include "foundation/RawValue.h"
#include "kit/QtText.h"
#include "wording/RuleSentence.h"

namespace sentora {

namespace {

using Kind = RuleEditorForm::Kind;

// The properties are plain strings, so empty text stands for "none" on the way in; the getters
// turn none back into empty text.
std::optional<std::string> optionalText(const QString& value) {
    return value.isEmpty() ? std::nullopt : std::optional(value.toStdString());
}

}  // namespace

RuleEditSheetState::RuleEditSheetState(tolva::Rule rule, bool isNew, Context context, QObject* parent)
    : QObject(parent), sheet_(std::move(rule), isNew), context_(std::move(context)) {
    // Fills the texts before QML first reads them, so no signal is needed.
    sheet_.loadFromRule();
}

QString RuleEditSheetState::title() const { return text(tolva::localized(isNew() ? "New rule" : "Edit rule")); }

QString RuleEditSheetState::commitTitle() const { return text(tolva::localized(isNew() ? "Add rule" : "Save")); }

tolva::Rule RuleEditSheetState::previewRule() const {
    // Built from the texts as they stand, without validateAndSave(), so reading the preview
    // changes neither the rule nor the error.
    return RuleEditorForm::previewRule(sheet_.rule, sheet_.kind, sheet_.value, sheet_.appKey, context_.apps);
}

QString RuleEditSheetState::preview() const { return text(tolva::RuleSentence::sentence(previewRule())); }

QString RuleEditSheetState::action() const { return sheet_.rule.action == tolva::Action::allow ? "allow" : "deny"; }

// Applies a change to a copy and compares, so a control that writes back the value it was just
// given causes no signal and no new round of reads.
void RuleEditSheetState::edit(const std::function<void(tolva::Rule&)>& change) {
    tolva::Rule changed = sheet_.rule;
    change(changed);
    if (changed == sheet_.rule) return;
    sheet_.rule = std::move(changed);
    // The local variable hides the signal of the same name, hence this->.
    Q_EMIT this->changed();
}

void RuleEditSheetState::setAction(const QString& action) {
    // Whatever text is not "allow" becomes deny.
    edit([&](tolva::Rule& rule) { rule.action = action == "allow" ? tolva::Action::allow : tolva::Action::deny; });
}

QVariantList RuleEditSheetState::apps() const {
    QVariantList list;
    for (const auto& app : context_.apps) {
        // Keeps the order of context_.apps, on which appIndex() and chooseApp() count: the entry
        // at position i here is picker index i + 1.
        list.append(
            QVariantMap{{"key", text(app.appKey())}, {"name", text(app.displayName())}, {"path", text(app.path)}});
    }
    return list;
}

QString RuleEditSheetState::appKey() const { return text(sheet_.appKey.value_or("")); }

void RuleEditSheetState::setAppKey(const QString& key) {
    const auto chosen = optionalText(key);
    if (chosen == sheet_.appKey) return;
    sheet_.appKey = chosen;
    Q_EMIT changed();
}

QString RuleEditSheetState::appPath() const {
    const auto app = RuleEditorForm::selectedApp(sheet_.appKey, context_.apps);
    return app ? text(app->path) : QString();
}

int RuleEditSheetState::appIndex() const {
    // Index 0 is "any app", so the app at position 2 gets index 3. A chosen key that is not among
    // the offered apps also shows as 0.
    if (!sheet_.appKey) return 0;
    const auto found =
        std::ranges::find_if(context_.apps, [&](const auto& app) { return app.appKey() == *sheet_.appKey; });
    return found == context_.apps.end() ? 0 : 1 + static_cast<int>(found - context_.apps.begin());
}

void RuleEditSheetState::chooseApp(int index) {
    // With three apps, 1 to 3 name an app, and 0, -1 or 4 choose any app. The lower bound is
    // tested first, so a negative index is never cast to a huge unsigned one.
    const bool known = index >= 1 && static_cast<std::size_t>(index) <= context_.apps.size();
    setAppKey(known ? text(context_.apps[static_cast<std::size_t>(index - 1)].appKey()) : QString());
}

QVariantList RuleEditSheetState::kinds() const {
    QVariantList list;
    for (const Kind kind : tolva::allCases<Kind>()) {
        list.append(QVariantMap{{"id", text(std::string(tolva::rawValue(kind)))},
                                {"label", text(RuleEditorForm::texts(kind).label)}});
    }
    return list;
}

QString RuleEditSheetState::kind() const { return text(std::string(tolva::rawValue(sheet_.kind))); }

void RuleEditSheetState::setKind(const QString& kind) {
    const auto chosen = tolva::fromRawValue<Kind>(kind.toStdString());
    // Text that names no kind is ignored. The destination text stays when the kind changes; it is
    // not run through destinationText() again.
    if (!chosen || *chosen == sheet_.kind) return;
    sheet_.kind = *chosen;
    Q_EMIT changed();
}

// This has to be the row kinds() gives the same kind, so the enum's values must count up from 0 in
// the order of allCases().
int RuleEditSheetState::kindIndex() const { return static_cast<int>(sheet_.kind); }

void RuleEditSheetState::chooseKind(int index) {
    const auto kinds = tolva::allCases<Kind>();
    // An index out of range leaves the kind as it is, unlike chooseApp(), which falls back to any
    // app.
    if (index >= 0 && static_cast<std::size_t>(index) < kinds.size()) {
        setKind(text(std::string(tolva::rawValue(kinds[static_cast<std::size_t>(index)]))));
    }
}

QString RuleEditSheetState::kindSentence() const { return text(RuleEditorForm::texts(sheet_.kind).sentence); }

QString RuleEditSheetState::placeholder() const { return text(RuleEditorForm::texts(sheet_.kind).placeholder); }

bool RuleEditSheetState::showsValue() const { return sheet_.kind != Kind::any; }

QString RuleEditSheetState::value() const { return text(sheet_.value); }

void RuleEditSheetState::setDestinationText(const QString& typed) {
    // What is kept depends on the kind chosen at the time of typing.
    const std::string value = RuleEditorForm::destinationText(sheet_.kind, typed.toStdString());
    if (value == sheet_.value) {
        // The field may hold what the value drops (a blank, a path): it shows the value again.
        if (typed != text(value)) Q_EMIT changed();
        return;
    }
    sheet_.value = value;
    Q_EMIT changed();
}

QStringList RuleEditSheetState::lifetimes() const {
    QStringList titles;
    for (const auto& segment : RuleEditorForm::lifetimeSegments(sheet_.rule.lifetime))
        titles.append(text(segment.title));
    return titles;
}

int RuleEditSheetState::lifetimeIndex() const {
    // The segments are made from the rule's present lifetime. lifetimes(), this method and
    // chooseLifetime() all ask with the same argument, so an index means the same row in each.
    const auto segments = RuleEditorForm::lifetimeSegments(sheet_.rule.lifetime);
    const auto found = std::ranges::find(segments, sheet_.rule.lifetime, &RuleEditorForm::LifetimeSegment::lifetime);
    return found == segments.end() ? -1 : static_cast<int>(found - segments.begin());
}

void RuleEditSheetState::chooseLifetime(int index) {
    const auto segments = RuleEditorForm::lifetimeSegments(sheet_.rule.lifetime);
    if (index < 0 || static_cast<std::size_t>(index) >= segments.size()) return;
    // The lambda refers to the local segments and index, which works because edit() calls it
    // before returning.
    edit([&](tolva::Rule& rule) { rule.lifetime = segments[static_cast<std::size_t>(index)].lifetime; });
}

QString RuleEditSheetState::direction() const { return text(std::string(tolva::rawValue(sheet_.rule.direction))); }

void RuleEditSheetState::setDirection(const QString& direction) {
    // Text that names no direction leaves the rule alone; setProto() does the same for protocols.
    if (const auto chosen = tolva::fromRawValue<tolva::Direction>(direction.toStdString())) {
        edit([&](tolva::Rule& rule) { rule.direction = *chosen; });
    }
}

QString RuleEditSheetState::proto() const { return text(std::string(tolva::rawValue(sheet_.rule.proto))); }

void RuleEditSheetState::setProto(const QString& proto) {
    if (const auto chosen = tolva::fromRawValue<tolva::NetProto>(proto.toStdString())) {
        edit([&](tolva::Rule& rule) { rule.proto = *chosen; });
    }
}

QString RuleEditSheetState::portLow() const { return text(sheet_.portLow); }

void RuleEditSheetState::setPortLow(const QString& value) {
    // Kept as typed, even if it is no number: the port texts are parsed on commit, so half-typed
    // input raises no error.
    if (value.toStdString() == sheet_.portLow) return;
    sheet_.portLow = value.toStdString();
    Q_EMIT changed();
}

QString RuleEditSheetState::portHigh() const { return text(sheet_.portHigh); }

void RuleEditSheetState::setPortHigh(const QString& value) {
    if (value.toStdString() == sheet_.portHigh) return;
    sheet_.portHigh = value.toStdString();
    Q_EMIT changed();
}

QStringList RuleEditSheetState::profiles() const {
    QStringList names;
    for (const auto& name : context_.profiles) names.append(text(name));
    return names;
}

int RuleEditSheetState::profileIndex() const {
    if (!sheet_.rule.profile) return 0;
    const auto found = std::ranges::find(context_.profiles, *sheet_.rule.profile);
    // A profile missing from the list gives -1, so it does not pass for "all profiles" at 0. The
    // first listed profile is 1.
    return found == context_.profiles.end() ? -1 : 1 + static_cast<int>(found - context_.profiles.begin());
}

void RuleEditSheetState::chooseProfile(int index) {
    // An index that names no profile, 0 included, clears the rule's profile.
    const bool named = index >= 1 && static_cast<std::size_t>(index) <= context_.profiles.size();
    edit([&](tolva::Rule& rule) {
        rule.profile = named ? std::optional(context_.profiles[static_cast<std::size_t>(index - 1)]) : std::nullopt;
    });
}

// An empty field stores no group or note; anything else is kept exactly as typed.
QString RuleEditSheetState::group() const { return text(sheet_.rule.group.value_or("")); }

void RuleEditSheetState::setGroup(const QString& value) {
    // The comparison in edit() also covers this case: clearing a group that is already unset emits
    // nothing.
    edit([&](tolva::Rule& rule) { rule.group = optionalText(value); });
}

QString RuleEditSheetState::note() const { return text(sheet_.rule.note.value_or("")); }

void RuleEditSheetState::setNote(const QString& value) {
    edit([&](tolva::Rule& rule) { rule.note = optionalText(value); });
}

void RuleEditSheetState::setQuick(bool quick) {
    edit([&](tolva::Rule& rule) { rule.setQuick(quick); });
}

void RuleEditSheetState::setRuleEnabled(bool enabled) {
    edit([&](tolva::Rule& rule) { rule.enabled = enabled; });
}

QString RuleEditSheetState::error() const { return text(sheet_.error.value_or("")); }

void RuleEditSheetState::commit() {
    // Fetched anew on each press, so the check runs against the rules stored at that moment,
    // including when the user confirms a replacement.
    const std::vector<tolva::Rule> stored = context_.storedRules();
    // A refusal has already put its message in the sheet's error and goes straight to the signal
    // at the end.
    const auto rule = sheet_.validateAndSave(stored, context_.apps);
    if (rule) {
        if (const auto failure = context_.save(*rule)) {
            // The store kept what it had: the sheet stays, with the rule as the user made it.
            sheet_.error = *failure;
        } else {
            context_.close();
            // Returns at once, so no member is touched and no signal sent after the close callback
            // has run.
            return;
        }
    }
    // Reached by a refused check and by a failed save. Both changed the error, and the check may
    // have updated the rule as well.
    Q_EMIT changed();
}

// Edits live only in the sheet until commit() saves them, so there is nothing to undo.
void RuleEditSheetState::cancel() { context_.close(); }

}  // namespace sentora
