#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "LinkConnection.h"
#include "LinkReply.h"

namespace tolva {

// The other end of a link connection as the protocol proxies call it: messages and calls go out
// on the connection, and whatever fails goes to one error handler (a call reaches either its
// reply or the error handler, once). Replies and errors arrive on the connection's thread; a
// message refused at once reports its error on the caller's thread.
class RemotePeer {
public:
    using Bytes = std::vector<std::uint8_t>;
    using ErrorHandler = std::function<void(const platform::LinkError&)>;

    RemotePeer(std::shared_ptr<platform::LinkConnection> connection, ErrorHandler onError);

    void send(std::string_view method, Bytes payload) const;
    void call(std::string_view method, Bytes payload, std::move_only_function<void(Bytes)> onReply) const;
    // A call whose reply is one flag; any other reply goes to the error handler.
    void callForFlag(std::string_view method, std::move_only_function<void(bool)> onReply) const;

    const std::shared_ptr<platform::LinkConnection>& connection() const { return connection_; }

    // The one-byte form of a flag on the link, and its reading (nothing for any other bytes).
    static Bytes flagPayload(bool flag);
    static std::optional<bool> readFlag(std::span<const std::uint8_t> payload);
    // A reply function that answers `reply` with bytes or with a flag. Dropping it unused lets
    // the link answer the caller with an error.
    static std::move_only_function<void(Bytes)> bytesReply(platform::LinkReply reply);
    static std::move_only_function<void(bool)> flagReply(platform::LinkReply reply);

private:
    std::shared_ptr<platform::LinkConnection> connection_;
    ErrorHandler onError_;
};

}  // namespace tolva
