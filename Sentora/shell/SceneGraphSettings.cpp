#include "shell/SceneGraphSettings.h"

#include <QByteArray>
#include <QtGlobal>

namespace sentora {

void applySceneGraphSettings() {
    for (const char* name : {"QSG_ATLAS_WIDTH", "QSG_ATLAS_HEIGHT"}) {
        if (!qEnvironmentVariableIsSet(name)) qputenv(name, QByteArrayLiteral("512"));
    }
    // Opaque items are drawn in painting order, not front to back against a depth buffer: a
    // software renderer compiles a shader anew for each depth state it is drawn with, and the
    // opaque pass adds a quarter to a window's first frame's compiles. The picture is the same.
    if (!qEnvironmentVariableIsSet("QSG_NO_DEPTH_BUFFER")) qputenv("QSG_NO_DEPTH_BUFFER", QByteArrayLiteral("1"));
}

}  // namespace sentora
