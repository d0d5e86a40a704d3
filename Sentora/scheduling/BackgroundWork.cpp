/*
 * Runs each job on Qt's global thread pool and posts the closure it returns to the GUI queue.
 */
#include "scheduling/BackgroundWork.h"

#include <QThreadPool>

#include "scheduling/GuiQueue.h"

namespace sentora {

void PooledWork::run(Job job) {
    QThreadPool::globalInstance()->start([gui = gui_, job = std::move(job)] { gui->post(job()); });
}

}  // namespace sentora
