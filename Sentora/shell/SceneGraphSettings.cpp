#include "shell/SceneGraphSettings.h"

#include <sched.h>

#include <QByteArray>
#include <QThread>
#include <QtGlobal>

namespace sentora {

int usableCores() {
    cpu_set_t cores;
    CPU_ZERO(&cores);
    if (sched_getaffinity(0, sizeof cores, &cores) == 0) return CPU_COUNT(&cores);
    return QThread::idealThreadCount();
}

void applySceneGraphSettings() {
    for (const char* name : {"QSG_ATLAS_WIDTH", "QSG_ATLAS_HEIGHT"}) {
        if (!qEnvironmentVariableIsSet(name)) qputenv(name, QByteArrayLiteral("512"));
    }
    // Opaque items are drawn in painting order, not front to back against a depth buffer: a
    // software renderer compiles a shader anew for each depth state it is drawn with, and the
    // opaque pass adds a quarter to a window's first frame's compiles. The picture is the same.
    if (!qEnvironmentVariableIsSet("QSG_NO_DEPTH_BUFFER")) qputenv("QSG_NO_DEPTH_BUFFER", QByteArrayLiteral("1"));
    // The software renderer draws a frame's tiles on one thread per core, and the frame waits
    // for its last tile. The program's own threads and the X server take turns on the same
    // cores meanwhile: a tile thread they push aside holds the frame up while its core's
    // neighbour sits idle. With one thread more than the cores, a core that comes free takes
    // the next tile instead.
    if (!qEnvironmentVariableIsSet("LP_NUM_THREADS")) qputenv("LP_NUM_THREADS", QByteArray::number(usableCores() + 1));
}

}  // namespace sentora
