/*
 * Joins both ends of the link from application to filter. On the serving side each method name
 * gets a handler that unwraps the payload and forwards to the object; on the calling side the
 * proxy sends under the same names through its peer. Changes go as one-way messages and questions
 * as calls with a reply, so a method has to be registered and sent in the same manner.
 */
#include "link/FilterServiceProtocol.h"

#include <spdlog/spdlog.h>
#include <string>

#include "Log.h"

namespace tolva {

void FilterServiceProtocol::exportObject(platform::LinkConnection& connection,
                                         std::shared_ptr<FilterServiceProtocol> object) {
    using platform::LinkReply;
    // This request has no arguments, so its payload is ignored; the wrapped reply lets the object
    // answer with a plain bool.
    connection.setCallHandler(std::string(registerWithReplyMethod), [object](Bytes, LinkReply reply) {
        object->registerWithReply(RemotePeer::flagReply(std::move(reply)));
    });
    connection.setMessageHandler(std::string(rulesDidChangeMethod),
                                 [object](Bytes rules) { object->rulesDidChange(std::move(rules)); });
    connection.setMessageHandler(std::string(settingsDidChangeMethod),
                                 [object](Bytes settings) { object->settingsDidChange(std::move(settings)); });
    connection.setMessageHandler(std::string(setDefaultActionMethod), [object](Bytes payload) {
        // Tests whether a flag could be read, not its value, so a flag of false still reaches the
        // object. A message has no reply to carry an error: a refused payload is only logged, and
        // the object is not called.
        if (auto allow = RemotePeer::readFlag(payload)) {
            object->setDefaultAction(*allow);
        } else {
            platform::logger("link")->error("refused {}: its payload of {} bytes is not a flag", setDefaultActionMethod,
                                            payload.size());
        }
    });
    connection.setCallHandler(std::string(snapshotWithReplyMethod), [object](Bytes, LinkReply reply) {
        object->snapshotWithReply(RemotePeer::bytesReply(std::move(reply)));
    });
    connection.setMessageHandler(std::string(shieldsDidChangeMethod),
                                 [object](Bytes shieldFile) { object->shieldsDidChange(std::move(shieldFile)); });
    connection.setCallHandler(std::string(filterConfigurationWithReplyMethod), [object](Bytes, LinkReply reply) {
        object->filterConfigurationWithReply(RemotePeer::bytesReply(std::move(reply)));
    });
    // The one call here with both a payload and a reply; both are moved on to the object, which
    // does the decoding.
    connection.setCallHandler(
        std::string(saveFilterConfigurationMethod), [object](Bytes configuration, LinkReply reply) {
            object->saveFilterConfiguration(std::move(configuration), RemotePeer::bytesReply(std::move(reply)));
        });
    connection.setCallHandler(std::string(statusWithReplyMethod), [object](Bytes, LinkReply reply) {
        object->statusWithReply(RemotePeer::bytesReply(std::move(reply)));
    });
}

FilterServiceProtocol::Proxy::Proxy(std::shared_ptr<platform::LinkConnection> connection,
                                    RemotePeer::ErrorHandler onError)
    : peer_(std::move(connection), std::move(onError)) {}

// Counterpart of the flag reply made in exportObject: the peer turns the answer back into a bool.
void FilterServiceProtocol::Proxy::registerWithReply(Reply<bool> reply) {
    peer_.callForFlag(registerWithReplyMethod, std::move(reply));
}

void FilterServiceProtocol::Proxy::rulesDidChange(Bytes rules) { peer_.send(rulesDidChangeMethod, std::move(rules)); }

void FilterServiceProtocol::Proxy::settingsDidChange(Bytes settings) {
    peer_.send(settingsDidChangeMethod, std::move(settings));
}

void FilterServiceProtocol::Proxy::setDefaultAction(bool allow) {
    // Has to be the encoding that readFlag accepts on the other side, or the message is refused
    // there.
    peer_.send(setDefaultActionMethod, RemotePeer::flagPayload(allow));
}

void FilterServiceProtocol::Proxy::snapshotWithReply(Reply<Bytes> reply) {
    // The empty payload stands for no arguments; the handler at the other end does not look at it.
    peer_.call(snapshotWithReplyMethod, {}, std::move(reply));
}

void FilterServiceProtocol::Proxy::shieldsDidChange(Bytes shieldFile) {
    peer_.send(shieldsDidChangeMethod, std::move(shieldFile));
}

void FilterServiceProtocol::Proxy::filterConfigurationWithReply(Reply<Bytes> reply) {
    peer_.call(filterConfigurationWithReplyMethod, {}, std::move(reply));
}

void FilterServiceProtocol::Proxy::saveFilterConfiguration(Bytes configuration, Reply<Bytes> reply) {
    peer_.call(saveFilterConfigurationMethod, std::move(configuration), std::move(reply));
}

void FilterServiceProtocol::Proxy::statusWithReply(Reply<Bytes> reply) {
    peer_.call(statusWithReplyMethod, {}, std::move(reply));
}

}  // namespace tolva
