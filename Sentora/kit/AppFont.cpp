#include "kit/AppFont.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>

#include "json/JSON.h"
#include "kit/KitResources.h"
#include "locale/Locale.h"

namespace sentora {
namespace {

constexpr auto typographyKey = "typography";
constexpr auto legacyStyleKey = "typographyStyle";

// Points are the scene's logical pixels; Qt sizes fonts in its own points of 1/72 inch.
double qtPointSize(double points) {
    const auto* screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
    return points * 72.0 / dpi;
}

}  // namespace

namespace TypographyStore {

tolva::TypographySettings load(QSettings& store) {
    if (store.contains(typographyKey)) {
        store.remove(legacyStyleKey);
        const auto data = store.value(typographyKey).toByteArray();
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(data.constData());
        return tolva::JSON::decode<tolva::TypographySettings>({bytes, static_cast<std::size_t>(data.size())})
            .value_or(tolva::TypographySettings::defaultSettings);
    }
    if (store.contains(legacyStyleKey)) {
        const auto style =
            tolva::fromRawValue<tolva::TypographySettings::Style>(store.value(legacyStyleKey).toString().toStdString());
        store.remove(legacyStyleKey);
        if (style) {
            const tolva::TypographySettings settings{.style = *style, .custom = {}};
            save(store, settings);
            return settings;
        }
    }
    return tolva::TypographySettings::defaultSettings;
}

void save(QSettings& store, const tolva::TypographySettings& settings) {
    const auto bytes = tolva::JSON::encode(settings);
    // A record that does not encode leaves the stored one as it was.
    if (bytes.empty()) return;
    store.setValue(typographyKey,
                   QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())));
}

}  // namespace TypographyStore

AppFont::AppFont(QObject* parent)
    : AppFont(std::make_unique<QSettings>(), KitResources::folder("Fonts"),
              tolva::scriptGroupForLanguage(tolva::Locale::localization().identifier()), parent) {}

AppFont::AppFont(std::unique_ptr<QSettings> store, std::optional<std::filesystem::path> fontFolder,
                 tolva::ScriptGroup script, QObject* parent)
    : QObject(parent),
      store_(std::move(store)),
      fonts_(std::move(fontFolder)),
      script_(script),
      settings_(TypographyStore::load(*store_)) {}

AppFont::~AppFont() = default;

void AppFont::setSettings(const tolva::TypographySettings& settings) {
    TypographyStore::save(*store_, settings);
    if (settings == settings_) return;
    settings_ = settings;
    ++revision_;
    Q_EMIT settingsChanged();
}

bool AppFont::setsWindowFont() const { return FontRules::setsWindowFont(settings_, script_); }

QFont AppFont::font(double pointSize, int weight, const QString& design, const QString& role) {
    const auto parsedDesign = tolva::fromRawValue<FontDesign>(design.toStdString()).value_or(FontDesign::standard);
    const auto parsedRole = tolva::fromRawValue<tolva::TextRole>(role.toStdString());
    return qtFont(FontRules::font(pointSize, weight, parsedDesign, parsedRole, settings_, script_));
}

QFont AppFont::textStyle(const QString& style) {
    const auto parsed = tolva::fromRawValue<TextStyle>(style.toStdString()).value_or(TextStyle::body);
    return qtFont(FontRules::font(parsed, settings_, script_));
}

QFont AppFont::stencil(double pointSize) { return qtFont(FontRules::stencil(pointSize, script_)); }

QFont AppFont::windowFont() { return font(13); }

QFont AppFont::qtFont(const FontChoice& choice) {
    QStringList families;
    for (const auto& face : choice.faces) {
        if (choice.appliesWeight) fonts_.registerAllWeights(face);
        families += fonts_.families(face);
    }
    QFont font;
    if (families.isEmpty()) {
        font = QFontDatabase::systemFont(choice.design == FontDesign::monospaced ? QFontDatabase::FixedFont
                                                                                 : QFontDatabase::GeneralFont);
        if (choice.design == FontDesign::serif) font.setStyleHint(QFont::Serif);
    } else {
        font.setFamilies(families);
    }
    font.setWeight(static_cast<QFont::Weight>(choice.weight));
    font.setPointSizeF(qtPointSize(choice.pointSize));
    return font;
}

}  // namespace sentora
