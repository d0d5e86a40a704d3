#include "shell/SceneGraphSettings.h"

#include <QByteArray>
#include <QtGlobal>

namespace sentora {

void applySceneGraphSettings() {
    for (const char* name : {"QSG_ATLAS_WIDTH", "QSG_ATLAS_HEIGHT"}) {
        if (!qEnvironmentVariableIsSet(name)) qputenv(name, QByteArrayLiteral("512"));
    }
}

}  // namespace sentora
