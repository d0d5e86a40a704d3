#pragma once

#include <QtQml/qqmlregistration.h>
#include <QFont>
#include <QObject>
#include <memory>

#include "kit/BundledFonts.h"
#include "kit/FontRules.h"

class QSettings;

namespace sentora {

// The user's typography choice as it lasts between runs, in the user settings: "typography"
// holds the record's JSON; "typographyStyle", an earlier form holding a style name, is read only
// when the record is absent and is then replaced by it.
namespace TypographyStore {

tolva::TypographySettings load(QSettings& store);
void save(QSettings& store, const tolva::TypographySettings& settings);

}  // namespace TypographyStore

// Every text's font, in the user's typography style: QML asks `AppFont.font(14, Font.Medium)`.
// A change of style bumps `revision`, which window roots watch to build their content again.
class AppFont : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int revision READ revision NOTIFY settingsChanged)
    Q_PROPERTY(bool setsWindowFont READ setsWindowFont NOTIFY settingsChanged)

public:
    // The user's settings, the application's fonts and the interface language's script.
    explicit AppFont(QObject* parent = nullptr);
    AppFont(std::unique_ptr<QSettings> store, std::optional<std::filesystem::path> fontFolder,
            tolva::ScriptGroup script, QObject* parent = nullptr);
    ~AppFont() override;

    const tolva::TypographySettings& settings() const { return settings_; }
    // Saves even an equal value; only a different one notifies.
    void setSettings(const tolva::TypographySettings& settings);
    tolva::ScriptGroup script() const { return script_; }
    int revision() const { return revision_; }
    bool setsWindowFont() const;

    // Size in points, weight 100 to 900, design "default", "serif", "rounded" or "monospaced",
    // role "heading", "body", "number" or none.
    Q_INVOKABLE QFont font(double pointSize, int weight = FontRules::regular, const QString& design = {},
                           const QString& role = {});
    Q_INVOKABLE QFont textStyle(const QString& style);
    Q_INVOKABLE QFont stencil(double pointSize);
    // The body face at 13 points, which a window gives its text when the style sets one.
    Q_INVOKABLE QFont windowFont();

    QFont qtFont(const FontChoice& choice);

Q_SIGNALS:
    void settingsChanged();

private:
    std::unique_ptr<QSettings> store_;
    BundledFonts fonts_;
    tolva::ScriptGroup script_;
    tolva::TypographySettings settings_;
    int revision_ = 0;
};

}  // namespace sentora
