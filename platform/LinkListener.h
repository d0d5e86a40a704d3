#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <memory>

#include "LinkConnection.h"
#include "LinkError.h"

namespace tolva::platform {

// The serving end of the link: listens on a Unix socket file and hands each new connection,
// not yet resumed, to the accept handler. The handler looks at the peer (peer()), sets the
// peer requirement and the handlers and returns true to accept (the connection is then resumed
// unless the handler already did) or false to refuse (it is closed at once).
//
// The accept handler runs on the listener's own thread. Connections live on after the listener
// stops; ending them is their owner's business.
class LinkListener {
public:
    using AcceptHandler = std::function<bool(const std::shared_ptr<LinkConnection>& connection)>;

    explicit LinkListener(std::filesystem::path socketPath);
    // Stops listening and removes the socket file.
    ~LinkListener();

    LinkListener(const LinkListener&) = delete;
    LinkListener& operator=(const LinkListener&) = delete;

    void setAcceptHandler(AcceptHandler handler);

    // Starts listening: makes the socket's folder when it is missing (mode 0755), replaces a
    // stale socket file that nobody listens on, binds and accepts. Fails when another process
    // listens there already, the path is some other kind of file, or the socket cannot be made.
    // The socket file is open to every user; the peer requirement decides who is served.
    std::expected<void, LinkError> resume();
    // Stops listening and removes the socket file. Safe from any thread.
    void invalidate();

    const std::filesystem::path& socketPath() const { return socketPath_; }

private:
    struct State;

    std::filesystem::path socketPath_;
    std::shared_ptr<State> state_;
};

}  // namespace tolva::platform
