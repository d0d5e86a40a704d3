/*
 * Turns country codes and city names from QML into pictures and texts. Each call converts its
 * strings to UTF-8 and passes them on as optional views, with empty text as no value. Pictures go
 * through the cache under the key that the country lookup returns, not the raw code, so spellings
 * that give one key share one picture.
 */
#include "kit/Flags.h"

#include <QPainter>
#include <QSvgRenderer>

#include "geo/CountryFlag.h"
#include "kit/KitResources.h"
#include "locale/Locale.h"

namespace sentora {
namespace {

// The view points into the array's own bytes, so the array must outlive each use of the result.
std::optional<std::string_view> given(const QByteArray& text) {
    if (text.isEmpty()) return std::nullopt;
    return std::string_view(text.constData(), static_cast<std::size_t>(text.size()));
}

// Flags are drawn from their 4:3 vector files once, large enough for every size a page shows.
constexpr QSize flagPixels(160, 120);

FlagCache::Loader folderLoader() {
    // The folder is looked up once, when the loader is made, and kept in the closure; without one,
    // every key loads as a null image.
    return [folder = KitResources::folder("Flags")](const std::string& key) {
        if (!folder) return QImage();
        QSvgRenderer file(QString::fromStdString((*folder / (key + ".svg")).string()));
        if (!file.isValid()) return QImage();
        QImage flag(flagPixels, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds uninitialised pixels, which would show wherever the vector file
        // leaves room.
        flag.fill(Qt::transparent);
        QPainter painter(&flag);
        painter.setRenderHint(QPainter::Antialiasing);
        file.render(&painter, QRectF(QPointF(0, 0), flagPixels));
        return flag;
    };
}

}  // namespace

Flags::Flags(QObject* parent) : Flags(folderLoader(), parent) {}

Flags::Flags(FlagCache::Loader load, QObject* parent) : QObject(parent), cache_(std::move(load)) {}

QImage Flags::image(const QString& country) {
    const auto key = tolva::CountryFlag::flag(given(country.toUtf8()));
    return key ? cache_.image(*key) : QImage();
}

QString Flags::name(const QString& country) const {
    const auto code = country.toUtf8();
    if (const auto named = tolva::CountryFlag::name(given(code), tolva::Locale::current())) {
        return QString::fromStdString(*named);
    }
    const auto key = tolva::CountryFlag::flag(given(code));
    return key ? QString::fromStdString(*key).toUpper() : QString();
}

QString Flags::locationText(const QString& city, const QString& country, const QString& unknown) const {
    const auto cityText = city.toUtf8();
    const auto code = country.toUtf8();
    const auto label = tolva::CountryFlag::locationLabel(given(cityText), given(code), tolva::Locale::current());
    return label ? QString::fromStdString(*label) : unknown;
}

}  // namespace sentora
