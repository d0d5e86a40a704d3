/*
 * Answers a call through a weak reference to its connection. Both send and fail empty that
 * reference before using it, so the first attempt uses up the reply, even if it fails, and later
 * ones return false.
 */
#include "LinkReply.h"

#include <utility>

#include "LinkConnection.h"

namespace tolva::platform {

LinkReply::LinkReply(std::weak_ptr<LinkConnection> connection, std::uint64_t callId)
    : connection_(std::move(connection)), callId_(callId) {}

// The source is left empty, so its destructor answers nothing.
LinkReply::LinkReply(LinkReply&& other) noexcept
    : connection_(std::exchange(other.connection_, {})), callId_(other.callId_) {}

LinkReply& LinkReply::operator=(LinkReply&& other) noexcept {
    if (this != &other) {
        // Settles the call still owed here before its connection and id are overwritten.
        fail(LinkError{LinkError::Code::replyDropped, "the receiver dropped the reply"});
        connection_ = std::exchange(other.connection_, {});
        callId_ = other.callId_;
    }
    return *this;
}

LinkReply::~LinkReply() { fail(LinkError{LinkError::Code::replyDropped, "the receiver dropped the reply"}); }

bool LinkReply::send(std::vector<std::uint8_t> payload) {
    auto connection = std::exchange(connection_, {}).lock();
    return connection && connection->answer(callId_, LinkFrame::reply(callId_, std::move(payload)));
}

bool LinkReply::fail(const LinkError& error) {
    auto connection = std::exchange(connection_, {}).lock();
    return connection && connection->answer(callId_, LinkFrame::error(callId_, error));
}

}  // namespace tolva::platform
