/*
 * Sends messages and calls over a shared link connection and passes failures to one optional error
 * handler. Every call goes through `call`, on which `callForFlag` builds its check of the reply.
 * `flagReply` on the answering end and `callForFlag` on the asking end share one byte form.
 */
#include "link/RemotePeer.h"

#include <string>

namespace tolva {

RemotePeer::RemotePeer(std::shared_ptr<platform::LinkConnection> connection, ErrorHandler onError)
    : connection_(std::move(connection)), onError_(std::move(onError)) {}

void RemotePeer::send(std::string_view method, Bytes payload) const {
    auto sent = connection_->send(std::string(method), std::move(payload));
    // A refused send is known at once from the result; with no handler set, it is dropped.
    if (!sent && onError_) onError_(sent.error());
}

void RemotePeer::call(std::string_view method, Bytes payload, std::move_only_function<void(Bytes)> onReply) const {
    // The callback holds its own copy of the handler, so it does not need this object when the
    // reply arrives.
    connection_->call(std::string(method), std::move(payload),
                      [onReply = std::move(onReply), onError = onError_](auto reply) mutable {
                          if (reply) {
                              onReply(std::move(*reply));
                          } else if (onError) {
                              onError(reply.error());
                          }
                      });
}

void RemotePeer::callForFlag(std::string_view method, std::move_only_function<void(bool)> onReply) const {
    // Link failures are reported inside `call`; only a reply that arrives but cannot be read is
    // reported here.
    call(method, {},
         [onReply = std::move(onReply), onError = onError_, method = std::string(method)](Bytes reply) mutable {
             if (auto flag = readFlag(reply)) {
                 onReply(*flag);
             } else if (onError) {
                 onError(platform::LinkError{platform::LinkError::Code::malformedPayload,
                                             "the reply to " + method + " is not a flag"});
             }
         });
}

RemotePeer::Bytes RemotePeer::flagPayload(bool flag) { return Bytes{static_cast<std::uint8_t>(flag ? 1 : 0)}; }

std::optional<bool> RemotePeer::readFlag(std::span<const std::uint8_t> payload) {
    // {0} gives false and {1} gives true; {}, {2} and {1, 0} give nothing.
    if (payload.size() != 1 || payload[0] > 1) return std::nullopt;
    return payload[0] == 1;
}

std::move_only_function<void(RemotePeer::Bytes)> RemotePeer::bytesReply(platform::LinkReply reply) {
    return [reply = std::move(reply)](Bytes payload) mutable { reply.send(std::move(payload)); };
}

std::move_only_function<void(bool)> RemotePeer::flagReply(platform::LinkReply reply) {
    return [reply = std::move(reply)](bool flag) mutable { reply.send(flagPayload(flag)); };
}

}  // namespace tolva
