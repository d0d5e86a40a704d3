#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "link/RemotePeer.h"

namespace tolva {

// What the filter sends the application. Payloads are JSON made by the shared coder; decoding
// them is the receiver's job. The reply of ask is to be called exactly once.
class FilterClientProtocol {
public:
    using Bytes = std::vector<std::uint8_t>;
    template <class T>
    using Reply = std::move_only_function<void(T)>;

    static constexpr std::string_view flowEventsMethod = "flowEvents:";
    static constexpr std::string_view askMethod = "ask:reply:";
    static constexpr std::string_view eventsLostMethod = "eventsLost:";

    virtual ~FilterClientProtocol() = default;

    // A JSON array of FlowEvent: one batch from the event batcher.
    virtual void flowEvents(Bytes events) = 0;
    // A JSON PromptRequest; the reply is a JSON PromptAnswer.
    virtual void ask(Bytes request, Reply<Bytes> reply) = 0;
    // A JSON integer: the flow events that gave way in the filter since its last such message,
    // while this application was connected. An end that does not count them may ignore it.
    virtual void eventsLost(Bytes count) { (void)count; }

    // Serves `object` on `connection` (before it is resumed); the connection holds the object
    // until it ends.
    static void exportObject(platform::LinkConnection& connection, std::shared_ptr<FilterClientProtocol> object);

    class Proxy;
};

// Calls the application's side over a link connection; failures go to the error handler.
class FilterClientProtocol::Proxy final : public FilterClientProtocol {
public:
    Proxy(std::shared_ptr<platform::LinkConnection> connection, RemotePeer::ErrorHandler onError);

    // FilterClientProtocol
    void flowEvents(Bytes events) override;
    void ask(Bytes request, Reply<Bytes> reply) override;
    void eventsLost(Bytes count) override;

private:
    RemotePeer peer_;
};

}  // namespace tolva
