#pragma once

#include <cstdint>
#include <string>

namespace tolva::platform {

// Why a message or call over the application–filter link did not go through.
struct LinkError {
    enum class Code : std::uint8_t {
        connectionInvalid = 1,  // the connection is closed, was never opened, or broke
        peerRefused = 2,        // the peer is not the program the requirement names
        replyDropped = 3,       // the receiver let go of the reply without giving it
        frameTooLarge = 4,      // the message is larger than a frame may be
        malformedFrame = 5,     // the bytes do not form a frame
        unknownMethod = 6,      // the receiver serves no method of that name
        malformedPayload = 7,   // the payload does not have the form the method needs
        sendQueueFull = 8,      // the peer is not reading what was already sent
        listenFailed = 9,       // the socket could not be made or bound
        invalidAddress = 10,    // the service name or socket path cannot name a socket
    };
    static constexpr Code lastCode = Code::invalidAddress;

    Code code = Code::connectionInvalid;
    std::string message;

    friend bool operator==(const LinkError&, const LinkError&) = default;
};

}  // namespace tolva::platform
