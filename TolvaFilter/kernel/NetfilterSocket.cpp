/*
 * Opens and binds a netfilter netlink socket through libmnl; on success the caller owns the handle
 * and has to close it.
 */
#include "kernel/NetfilterSocket.h"

#include <libmnl/libmnl.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>

namespace tolva {

std::expected<mnl_socket*, std::string> openNetfilterSocket(unsigned groups, int receiveBuffer) {
    mnl_socket* socket = mnl_socket_open2(NETLINK_NETFILTER, SOCK_CLOEXEC);
    if (!socket) return std::unexpected(std::string("cannot open a netfilter socket: ") + std::strerror(errno));
    if (mnl_socket_bind(socket, groups, MNL_SOCKET_AUTOPID) < 0) {
        const int error = errno;
        mnl_socket_close(socket);
        return std::unexpected(std::string("cannot bind a netfilter socket: ") + std::strerror(error));
    }
    if (receiveBuffer > 0) {
        const int fd = mnl_socket_get_fd(socket);
        // Forcing the size needs CAP_NET_ADMIN; without it the plain option applies, capped by the
        // system's limit. Its result is not checked, so a smaller buffer is no error.
        if (setsockopt(fd, SOL_SOCKET, SO_RCVBUFFORCE, &receiveBuffer, sizeof receiveBuffer) != 0) {
            setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
        }
    }
    return socket;
}

}  // namespace tolva
