#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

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

    // The group whose members may reach the link when no other is named.
    static constexpr std::string_view defaultGroup = "tolva";

    // Listens at `socketPath` for the listener's own user and the members of `group`.
    explicit LinkListener(std::filesystem::path socketPath, std::string group = std::string(defaultGroup));
    // Stops listening and removes the socket file.
    ~LinkListener();

    LinkListener(const LinkListener&) = delete;
    LinkListener& operator=(const LinkListener&) = delete;

    void setAcceptHandler(AcceptHandler handler);

    // Starts listening: makes the socket's folder when it is missing, replaces a stale socket
    // file that nobody listens on, binds and accepts. The socket file (0660) belongs to the
    // listener's user and the group and is closed to everyone else; the peer requirement then
    // decides who of them is served. A folder it makes gets the same owners (0750); a folder that
    // exists keeps the modes its maker gave it (the service manager's, or the user's own). Where
    // the group does not exist or cannot be given the files, only the listener's user can reach
    // them (0700 and 0600), and a warning says so. Fails when another process listens there
    // already, the path is some other kind of file, the folder belongs to another user or others
    // may write to it (a shared folder such as /tmp), or the socket cannot be made.
    std::expected<void, LinkError> resume();
    // Stops listening and removes the socket file. Safe from any thread.
    void invalidate();

    const std::filesystem::path& socketPath() const { return socketPath_; }

private:
    struct State;

    std::filesystem::path socketPath_;
    std::string group_;
    std::shared_ptr<State> state_;
};

}  // namespace tolva::platform
