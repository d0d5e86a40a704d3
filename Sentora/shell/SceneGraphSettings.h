#pragma once

namespace sentora {

// Chooses settings of Qt's scene graph before the first window is drawn; a setting already in
// the environment is kept. The texture atlas (where small pictures share one texture) is
// 512 × 512 pixels: Qt sizes it from the window, 2048 × 1024 for the main window, and a software
// renderer keeps all of those 8 MB in the process for a few icons. Opaque items draw without a
// depth buffer, which spares a software renderer a quarter of a first frame's shader compiles.
// The software renderer rasterises on one thread more than the cores the program may run on.
void applySceneGraphSettings();

// The cores the calling thread may run on, by which the software renderer counts its threads.
int usableCores();

}  // namespace sentora
