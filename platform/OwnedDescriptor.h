#pragma once

#include <unistd.h>

#include <utility>

namespace tolva::platform {

// A file descriptor that its one owner closes; it moves, never copies. Holds that last as long
// as a descriptor (a lock on a file, a bound name) are objects of this kind.
class OwnedDescriptor {
public:
    OwnedDescriptor() = default;
    explicit OwnedDescriptor(int fd) : fd_(fd) {}
    OwnedDescriptor(OwnedDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    OwnedDescriptor& operator=(OwnedDescriptor&& other) noexcept {
        if (this != &other) reset(std::exchange(other.fd_, -1));
        return *this;
    }
    ~OwnedDescriptor() { reset(); }

    int get() const { return fd_; }

private:
    void reset(int fd = -1) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }

    int fd_ = -1;
};

}  // namespace tolva::platform
