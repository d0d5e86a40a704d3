#include "kit/Kit.h"

#include <QQmlEngine>

#include "kit/KitResources.h"
#include "kit/SymbolImageProvider.h"

namespace sentora::Kit {

void prepare(QQmlEngine& engine) {
    // The engine owns the provider.
    engine.addImageProvider(QStringLiteral("symbol"),
                            new SymbolImageProvider(SymbolArtwork(KitResources::folder("Symbols"))));
}

}  // namespace sentora::Kit
