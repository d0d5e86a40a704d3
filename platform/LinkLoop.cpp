/*
 * Runs an io_context on its own thread until destruction stops it.
 */
#include "LinkLoop.h"

#include <asio/executor_work_guard.hpp>

namespace tolva::platform {

LinkLoop::LinkLoop() : context_(std::make_shared<asio::io_context>(1)) {
    thread_ = std::thread([context = context_] {
        // Without the guard, run() would return once no work is pending.
        auto work = asio::make_work_guard(*context);
        context->run();
    });
}

LinkLoop::~LinkLoop() {
    context_->stop();
    if (isCurrentThread()) {
        thread_.detach();
    } else {
        thread_.join();
    }
}

}  // namespace tolva::platform
