#pragma once

// Internal to the link objects: include only from their .cpp files (it pulls in Asio).

#include <asio/io_context.hpp>
#include <memory>
#include <thread>

namespace tolva::platform {

// An Asio event loop on a thread of its own. Each link object runs on its own loop, so its
// callbacks run one at a time and in order, and a slow handler on one connection holds up no
// other.
class LinkLoop {
public:
    LinkLoop();
    // Stops the loop. Called from one of the loop's own callbacks, the thread finishes by
    // itself once that callback returns.
    ~LinkLoop();

    LinkLoop(const LinkLoop&) = delete;
    LinkLoop& operator=(const LinkLoop&) = delete;

    asio::io_context& context() { return *context_; }
    bool isCurrentThread() const { return std::this_thread::get_id() == thread_.get_id(); }

private:
    // Shared with the thread, which may outlive this object (see the destructor).
    std::shared_ptr<asio::io_context> context_;
    std::thread thread_;
};

}  // namespace tolva::platform
