#pragma once

class QQmlEngine;

// Makes an engine ready for the kit's views: the symbol images they draw glyphs with.
namespace sentora::Kit {

void prepare(QQmlEngine& engine);

}  // namespace sentora::Kit
