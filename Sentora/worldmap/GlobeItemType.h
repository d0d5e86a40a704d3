#pragma once

#include <QtQml/qqmlregistration.h>

#include "globe/GlobeItem.h"

namespace sentora {

// The globe item as the world map's views name it.
struct GlobeItemType {
    Q_GADGET
    QML_FOREIGN(sentora::GlobeItem)
    QML_NAMED_ELEMENT(GlobeItem)
};

}  // namespace sentora
