#include "LinkListener.h"

#include <fcntl.h>
#include <grp.h>
#include <spdlog/spdlog.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <asio/local/stream_protocol.hpp>
#include <asio/post.hpp>
#include <asio/steady_timer.hpp>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <future>
#include <mutex>
#include <utility>
#include <vector>

#include "LinkLoop.h"
#include "LinkSocket.h"
#include "Log.h"

namespace tolva::platform {

struct LinkListener::State : std::enable_shared_from_this<LinkListener::State> {
    LinkLoop loop;  // declared first so that it outlives the acceptor
    asio::local::stream_protocol::acceptor acceptor{loop.context()};
    const std::shared_ptr<spdlog::logger> log = logger("link");

    // Out of descriptors or memory, the pending connection stays readable: accepting again at
    // once would spin. The listener waits a moment and says so once per spell.
    asio::steady_timer pause{loop.context()};
    bool starved = false;

    std::mutex mutex;  // guards the two below
    AcceptHandler acceptHandler;
    std::optional<ino_t> boundInode;  // the socket file we made, so that we remove only that one

    void acceptNext();
    void acceptAfterAPause();
    void admit(int fd);
    void stop(const std::filesystem::path& socketPath);
};

namespace {

std::unexpected<LinkError> listenFailed(std::string why) {
    return std::unexpected(LinkError{LinkError::Code::listenFailed, std::move(why)});
}

// The id of the group called `name`, or nothing when there is no such group.
std::optional<gid_t> groupNamed(const std::string& name) {
    std::vector<char> buffer(4096);
    group entry{};
    group* found = nullptr;
    int error = 0;
    while ((error = getgrnam_r(name.c_str(), &entry, buffer.data(), buffer.size(), &found)) == ERANGE) {
        buffer.resize(buffer.size() * 2);
    }
    if (error != 0 || !found) return std::nullopt;
    return found->gr_gid;
}

// Makes the socket's folder when it is missing, closed to everyone but its owner and the group
// `groupName`; a folder that exists already keeps the modes its maker gave it, but must belong to
// this process's user and be closed to other users' writes. Gives the group's id for the socket
// file, or nothing when only the owner may reach the link.
std::expected<std::optional<gid_t>, LinkError> prepareFolder(std::filesystem::path folder, const std::string& groupName,
                                                             spdlog::logger& log) {
    if (folder.empty()) folder = ".";
    bool made = mkdir(folder.c_str(), 0700) == 0;
    if (!made && errno != EEXIST) {
        return listenFailed("cannot make " + folder.string() + ": " + std::strerror(errno));
    }
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return listenFailed("cannot open the folder " + folder.string() + ": " + std::strerror(errno));
    struct stat info {};
    std::optional<gid_t> group;
    std::string refusal;
    if (fstat(fd, &info) != 0) {
        refusal = "cannot inspect " + folder.string() + ": " + std::strerror(errno);
    } else if (info.st_uid != geteuid()) {
        refusal = folder.string() + " belongs to uid " + std::to_string(info.st_uid) + ", not to this process's user";
    } else if ((info.st_mode & S_IWOTH) != 0) {
        refusal = "other users may write to " + folder.string() + ", so they could replace the socket";
    } else {
        group = groupNamed(groupName);
        if (!group) {
            log.warn("the group \"{}\" does not exist: only uid {} can reach the link in {}", groupName, geteuid(),
                     folder.string());
        } else if (made && fchown(fd, static_cast<uid_t>(-1), *group) != 0) {
            log.warn("cannot give {} to the group \"{}\" ({}): only uid {} can reach the link", folder.string(),
                     groupName, std::strerror(errno), geteuid());
            group.reset();
        }
        if (made && fchmod(fd, group ? 0750 : 0700) != 0) {
            refusal = "cannot close " + folder.string() + " to other users: " + std::strerror(errno);
        }
    }
    ::close(fd);
    if (!refusal.empty()) return listenFailed(std::move(refusal));
    return group;
}

// Whether some process accepts connections on the socket file at `path`.
bool someoneListens(const std::filesystem::path& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    const bool connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

// Clears the way for a new socket file at `path`: only a socket that nobody listens on is removed.
std::expected<void, LinkError> clearStaleSocket(const std::filesystem::path& path) {
    struct stat existing {};
    if (lstat(path.c_str(), &existing) != 0) {
        if (errno == ENOENT) return {};
        return listenFailed("cannot inspect " + path.string() + ": " + std::strerror(errno));
    }
    if (!S_ISSOCK(existing.st_mode)) return listenFailed(path.string() + " exists and is not a socket");
    if (someoneListens(path)) return listenFailed("another process listens on " + path.string());
    if (unlink(path.c_str()) != 0) {
        return listenFailed("cannot remove the stale socket " + path.string() + ": " + std::strerror(errno));
    }
    return {};
}

}  // namespace

LinkListener::LinkListener(std::filesystem::path socketPath, std::string group)
    : socketPath_(std::move(socketPath)), group_(std::move(group)), state_(std::make_shared<State>()) {}

LinkListener::~LinkListener() { invalidate(); }

void LinkListener::setAcceptHandler(AcceptHandler handler) {
    std::lock_guard lock(state_->mutex);
    state_->acceptHandler = std::move(handler);
}

std::expected<void, LinkError> LinkListener::resume() {
    if (socketPath_.native().size() > sizeof(sockaddr_un::sun_path) - 1) {
        return std::unexpected(LinkError{LinkError::Code::invalidAddress, socketPath_.string() + " is too long"});
    }
    const auto group = prepareFolder(socketPath_.parent_path(), group_, *state_->log);
    if (!group) return std::unexpected(group.error());
    if (auto cleared = clearStaleSocket(socketPath_); !cleared) return cleared;

    auto& acceptor = state_->acceptor;
    asio::error_code error;
    openClosedOnExec(acceptor, error);
    // Accepting is tried whenever the socket reads as ready, which it may no longer be.
    if (!error) acceptor.native_non_blocking(true, error);
    if (!error) {
        // Every byte a client writes, also before it is accepted, is marked with the process that
        // wrote it (see LinkConnection::resume).
        const int on = 1;
        setsockopt(acceptor.native_handle(), SOL_SOCKET, SO_PASSCRED, &on, sizeof on);
        acceptor.bind(asio::local::stream_protocol::endpoint(socketPath_.string()), error);
    }
    if (!error) acceptor.listen(asio::socket_base::max_listen_connections, error);
    if (error) {
        asio::error_code ignored;
        acceptor.close(ignored);
        return listenFailed("cannot listen on " + socketPath_.string() + ": " + error.message());
    }
    struct stat bound {};
    // Until this is done, the folder keeps everyone out whom the socket file would not admit.
    if ((*group && lchown(socketPath_.c_str(), static_cast<uid_t>(-1), **group) != 0) ||
        chmod(socketPath_.c_str(), *group ? 0660 : 0600) != 0 || lstat(socketPath_.c_str(), &bound) != 0) {
        const std::string why = std::strerror(errno);
        asio::error_code ignored;
        acceptor.close(ignored);
        unlink(socketPath_.c_str());
        return listenFailed("cannot open " + socketPath_.string() + " to its clients: " + why);
    }
    {
        std::lock_guard lock(state_->mutex);
        state_->boundInode = bound.st_ino;
    }
    asio::post(state_->loop.context(), [state = state_] { state->acceptNext(); });
    return {};
}

void LinkListener::invalidate() {
    // The acceptor is only ever touched on the listener's thread; the caller waits so that the
    // socket file is gone when this returns.
    if (state_->loop.isCurrentThread()) {
        state_->stop(socketPath_);
        return;
    }
    std::promise<void> stopped;
    auto done = stopped.get_future();
    asio::post(state_->loop.context(), [state = state_, path = socketPath_, &stopped] {
        state->stop(path);
        stopped.set_value();
    });
    done.wait();
}

void LinkListener::State::acceptNext() {
    acceptor.async_wait(asio::socket_base::wait_read, [self = shared_from_this()](const asio::error_code& error) {
        if (error == asio::error::operation_aborted || !self->acceptor.is_open()) return;
        if (error) {
            self->log->error("waiting for connections failed: {}", error.message());
        } else if (const int fd = ::accept4(self->acceptor.native_handle(), nullptr, nullptr, SOCK_CLOEXEC); fd >= 0) {
            // Asio's accept would leave the new socket to the programs this process starts.
            if (std::exchange(self->starved, false)) self->log->info("accepting connections again");
            self->admit(fd);
        } else if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
            if (!std::exchange(self->starved, true)) {
                self->log->error("accepting a connection failed: {}; trying again in a moment", std::strerror(errno));
            }
            self->acceptAfterAPause();
            return;
        } else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR && errno != ECONNABORTED) {
            self->log->error("accepting a connection failed: {}", std::strerror(errno));
        }
        self->acceptNext();
    });
}

void LinkListener::State::acceptAfterAPause() {
    pause.expires_after(std::chrono::milliseconds(100));
    pause.async_wait([self = shared_from_this()](const asio::error_code& error) {
        if (error || !self->acceptor.is_open()) return;
        self->acceptNext();
    });
}

void LinkListener::State::admit(int fd) {
    auto connection = LinkConnection::adopt(fd, PeerCredentials::ofSocket(fd));
    AcceptHandler handler;
    {
        std::lock_guard lock(mutex);
        handler = acceptHandler;
    }
    bool accepted = false;
    try {
        accepted = handler && handler(connection);
    } catch (const std::exception& thrown) {
        log->error("the accept handler threw: {}", thrown.what());
    }
    if (accepted) {
        connection->resume();
    } else {
        connection->invalidate();
    }
}

void LinkListener::State::stop(const std::filesystem::path& socketPath) {
    if (!acceptor.is_open()) return;
    asio::error_code ignored;
    acceptor.close(ignored);
    pause.cancel();
    std::optional<ino_t> ours;
    {
        std::lock_guard lock(mutex);
        ours = std::exchange(boundInode, std::nullopt);
    }
    struct stat current {};
    if (ours && lstat(socketPath.c_str(), &current) == 0 && current.st_ino == *ours) unlink(socketPath.c_str());
}

}  // namespace tolva::platform
