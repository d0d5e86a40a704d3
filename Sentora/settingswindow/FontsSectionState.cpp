/*
 * Turns the typography held by `AppFont` into strings, lists and maps that QML can bind to, and
 * turns picks back into settings. A pick arrives as strings, which are parsed to enum values;
 * `FontsTable` then makes a changed copy of the settings and `setSettings` hands it to `AppFont`.
 * That object's `settingsChanged` is relayed as `changed`, so bindings read again. Until
 * `setFonts` has been given an object, reads fall back to defaults and picks do nothing.
 */
#include "settingswindow/FontsSectionState.h"

#include "foundation/Localization.h"
#include "foundation/RawValue.h"
#include "kit/AppFont.h"
#include "kit/FontRules.h"
#include "locale/Locale.h"
#include "locale/LocaleFormat.h"
#include "settingswindow/FontsTable.h"

namespace sentora {
namespace {

using Style = tolva::TypographySettings::Style;

// The length is passed along because a string view need not end in a null character.
QString text(std::string_view value) { return QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size())); }

// The number the preview card sets in the numbers role.
constexpr std::int64_t previewCount = 2279;

}  // namespace

void FontsSectionState::setFonts(AppFont* fonts) {
    // A null or a second object is ignored, so the connection below is made once.
    if (fonts_ || !fonts) return;
    fonts_ = fonts;
    connect(fonts, &AppFont::settingsChanged, this, &FontsSectionState::changed);
    Q_EMIT changed();
}

QString FontsSectionState::style() const {
    return fonts_ ? text(tolva::rawValue(fonts_->settings().style)) : text(tolva::rawValue(Style::standard));
}

QVariantList FontsSectionState::styles() const {
    return {QVariantMap{{"value", "standard"}, {"title", text(tolva::localized("Standard"))}},
            QVariantMap{{"value", "shield"}, {"title", text(tolva::localized("Shield"))}},
            QVariantMap{{"value", "custom"}, {"title", text(tolva::localized("Custom"))}}};
}

bool FontsSectionState::customShown() const { return fonts_ && fonts_->settings().style == Style::custom; }

QString FontsSectionState::previewNumber() const {
    return text(tolva::LocaleFormat::integer(previewCount, tolva::Locale::current()));
}

// Flattens the typed table into nested maps. The role and script go out as raw values, the same
// strings `chooseFont` parses when a pick comes back.
QVariantList FontsSectionState::rows() const {
    if (!fonts_) return {};
    const auto sample = [&](const tolva::FontOption& option) {
        return QVariant::fromValue(fonts_->qtFont(FontRules::sample(option, fonts_->script())));
    };
    QVariantList rows;
    for (const auto& row : FontsTable::rows(fonts_->settings())) {
        QVariantList cells;
        for (const auto& cell : row.cells) {
            QVariantList options;
            for (const auto& option : cell.options) {
                // Options are compared by id, so the tick marks the option whose id equals the
                // current font's.
                options.append(QVariantMap{{"id", text(option.id)},
                                           {"title", text(FontsTable::title(option))},
                                           {"font", sample(option)},
                                           {"checked", option.id == cell.current.id}});
            }
            cells.append(QVariantMap{{"role", text(tolva::rawValue(cell.role))},
                                     {"title", text(FontsTable::title(cell.current))},
                                     {"font", sample(cell.current)},
                                     {"options", options}});
        }
        rows.append(QVariantMap{{"script", text(tolva::rawValue(row.script))},
                                {"title", text(FontsTable::title(row.script))},
                                {"cells", cells}});
    }
    return rows;
}

void FontsSectionState::chooseStyle(const QString& style) {
    // A string that names no style parses to nothing, and the pick is dropped.
    const auto chosen = tolva::fromRawValue<Style>(style.toStdString());
    if (!fonts_ || !chosen) return;
    fonts_->setSettings(FontsTable::choosingStyle(fonts_->settings(), *chosen));
}

void FontsSectionState::chooseFont(const QString& id, const QString& role, const QString& script) {
    const auto chosenRole = tolva::fromRawValue<tolva::TextRole>(role.toStdString());
    const auto chosenScript = tolva::fromRawValue<tolva::ScriptGroup>(script.toStdString());
    // Both strings must parse before anything is stored; the font id is passed on as it came.
    if (!fonts_ || !chosenRole || !chosenScript) return;
    fonts_->setSettings(FontsTable::choosingFont(fonts_->settings(), id.toStdString(), *chosenRole, *chosenScript));
}

}  // namespace sentora
