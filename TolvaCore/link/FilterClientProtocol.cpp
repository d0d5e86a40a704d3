/*
 * Joins both ends of the link from filter to application: one side registers handlers that forward
 * to an object, the other sends under the same method names. Events and loss counts are one-way
 * messages, while a question is a call that carries a reply back.
 */
#include "link/FilterClientProtocol.h"

#include <string>

namespace tolva {

void FilterClientProtocol::exportObject(platform::LinkConnection& connection,
                                        std::shared_ptr<FilterClientProtocol> object) {
    // Each handler holds its own share of the object, which keeps it alive for as long as the
    // handler exists.
    connection.setMessageHandler(std::string(flowEventsMethod),
                                 [object](Bytes events) { object->flowEvents(std::move(events)); });
    connection.setMessageHandler(std::string(eventsLostMethod),
                                 [object](Bytes count) { object->eventsLost(std::move(count)); });
    connection.setCallHandler(std::string(askMethod), [object](Bytes request, platform::LinkReply reply) {
        object->ask(std::move(request), RemotePeer::bytesReply(std::move(reply)));
    });
}

FilterClientProtocol::Proxy::Proxy(std::shared_ptr<platform::LinkConnection> connection,
                                   RemotePeer::ErrorHandler onError)
    : peer_(std::move(connection), std::move(onError)) {}

void FilterClientProtocol::Proxy::flowEvents(Bytes events) { peer_.send(flowEventsMethod, std::move(events)); }

void FilterClientProtocol::Proxy::eventsLost(Bytes count) { peer_.send(eventsLostMethod, std::move(count)); }

void FilterClientProtocol::Proxy::ask(Bytes request, Reply<Bytes> reply) {
    peer_.call(askMethod, std::move(request), std::move(reply));
}

}  // namespace tolva
