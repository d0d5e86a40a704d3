#include "kernel/NamespaceClaim.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>

namespace tolva {

std::expected<NamespaceClaim, std::string> NamespaceClaim::take() {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return std::unexpected(std::string("cannot claim the network namespace: ") + std::strerror(errno));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // An abstract name: a leading zero byte, then the name, not terminated.
    std::memcpy(address.sun_path + 1, name.data(), name.size());
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EADDRINUSE) return std::unexpected("another filter owns the rules of this network namespace");
        return std::unexpected(std::string("cannot claim the network namespace: ") + std::strerror(error));
    }
    return NamespaceClaim(fd);
}

}  // namespace tolva
