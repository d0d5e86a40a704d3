#include "scheduling/GuiQueue.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace sentora {

void QtGuiQueue::post(Work work) {
    // After the application has ended there is no GUI thread left to run it.
    auto* application = QCoreApplication::instance();
    if (application) QMetaObject::invokeMethod(application, std::move(work), Qt::QueuedConnection);
}

}  // namespace sentora
