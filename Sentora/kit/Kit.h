#pragma once

class QQmlEngine;

// Makes an engine ready for the application's views: where their modules are, and the symbol
// images they draw glyphs with.
namespace sentora::Kit {

void prepare(QQmlEngine& engine);

}  // namespace sentora::Kit
