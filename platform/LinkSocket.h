#pragma once

// Internal to the link objects: include only from their .cpp files (it pulls in Asio).

#include <sys/socket.h>
#include <unistd.h>
#include <asio/error.hpp>
#include <asio/local/stream_protocol.hpp>
#include <cerrno>

namespace tolva::platform {

// Opens `socket` (a connection's socket or a listener's acceptor) on a new local stream socket
// that programs this process starts do not inherit. Asio's own open leaves the socket to them,
// and a program that kept it could speak on the link in this process's name.
template <class Socket>
void openClosedOnExec(Socket& socket, asio::error_code& error) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = asio::error_code(errno, asio::error::get_system_category());
        return;
    }
    socket.assign(asio::local::stream_protocol(), fd, error);
    if (error) ::close(fd);
}

}  // namespace tolva::platform
