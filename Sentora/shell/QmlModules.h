#pragma once

namespace sentora {

// Registers the types of every QML module of the application. Each area's module is a static
// library whose generated registration nothing else calls: without this call the linker would
// leave the types out. Called once, before the first view is made.
void registerQmlModules();

}  // namespace sentora
