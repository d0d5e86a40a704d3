#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "LinkError.h"

namespace tolva::platform {

class LinkConnection;

// The answer owed for one call received over a link connection. It is given at most once and
// only on the connection the call came in on: once that connection has ended, giving it does
// nothing, so a late answer can never reach a newer connection. Letting go of it without
// giving it answers the caller with a replyDropped error, so no caller waits forever.
// Move-only; may be given from any thread.
class LinkReply {
public:
    LinkReply() = default;
    LinkReply(LinkReply&& other) noexcept;
    LinkReply& operator=(LinkReply&& other) noexcept;
    LinkReply(const LinkReply&) = delete;
    LinkReply& operator=(const LinkReply&) = delete;
    ~LinkReply();

    // Answers with `payload`. True when the answer went out; false when it had already been
    // given, the connection has ended, or the payload is too large (the caller then gets a
    // frameTooLarge error instead).
    bool send(std::vector<std::uint8_t> payload);
    // Answers with an error for the caller.
    bool fail(const LinkError& error);

private:
    friend class LinkConnection;
    LinkReply(std::weak_ptr<LinkConnection> connection, std::uint64_t callId);

    std::weak_ptr<LinkConnection> connection_;
    std::uint64_t callId_ = 0;
};

}  // namespace tolva::platform
