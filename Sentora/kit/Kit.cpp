#include "kit/Kit.h"

#include <QQmlEngine>

#include "kit/KitResources.h"
#include "kit/MascotPictureProvider.h"
#include "kit/SymbolImageProvider.h"

namespace sentora::Kit {

void prepare(QQmlEngine& engine) {
    // Where the application's QML modules keep their views (Qt 6.4 does not look there itself).
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    // The engine owns the provider.
    engine.addImageProvider(QStringLiteral("symbol"),
                            new SymbolImageProvider(SymbolArtwork(KitResources::folder("Symbols"))));
    engine.addImageProvider(QStringLiteral("mascot"), new MascotPictureProvider);
}

}  // namespace sentora::Kit
