#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "link/RemotePeer.h"

namespace tolva {

// What the application asks of the filter. Payloads are bytes: JSON made by the shared coder,
// except the shield file that shieldsDidChange carries; decoding them is the receiver's job.
// Each reply function is to be called exactly once, also on failure paths.
class FilterServiceProtocol {
public:
    using Bytes = std::vector<std::uint8_t>;
    template <class T>
    using Reply = std::move_only_function<void(T)>;

    // The method names on the link.
    static constexpr std::string_view registerWithReplyMethod = "registerWithReply:";
    static constexpr std::string_view rulesDidChangeMethod = "rulesDidChange:";
    static constexpr std::string_view settingsDidChangeMethod = "settingsDidChange:";
    static constexpr std::string_view setDefaultActionMethod = "setDefaultAction:";
    static constexpr std::string_view snapshotWithReplyMethod = "snapshotWithReply:";
    static constexpr std::string_view shieldsDidChangeMethod = "shieldsDidChange:";
    static constexpr std::string_view filterConfigurationWithReplyMethod = "filterConfigurationWithReply:";
    static constexpr std::string_view saveFilterConfigurationMethod = "saveFilterConfiguration:reply:";
    static constexpr std::string_view statusWithReplyMethod = "statusWithReply:";

    virtual ~FilterServiceProtocol() = default;

    // The calling connection becomes the filter's client; the reply is the filter's health flag.
    virtual void registerWithReply(Reply<bool> reply) = 0;
    // A JSON array of Rule: the whole rule list.
    virtual void rulesDidChange(Bytes rules) = 0;
    // A JSON FilterSettings: the whole settings record.
    virtual void settingsDidChange(Bytes settings) = 0;
    // The default action: allow when true.
    virtual void setDefaultAction(bool allow) = 0;
    // The reply is a JSON array of the FlowEvent of every open flow.
    virtual void snapshotWithReply(Reply<Bytes> reply) = 0;
    // The bytes of the shield file: the whole shield set.
    virtual void shieldsDidChange(Bytes shieldFile) = 0;
    // The reply is a JSON ContentFilterConfiguration: whether the filter takes the machine's flows.
    virtual void filterConfigurationWithReply(Reply<Bytes> reply) = 0;
    // A JSON ContentFilterConfiguration to keep and put in force. The reply is empty once it is
    // in force, else the text of the failure (the configuration before it then stays).
    virtual void saveFilterConfiguration(Bytes configuration, Reply<Bytes> reply) = 0;
    // The reply is a JSON FilterStatus: what the filter cannot see as it runs.
    virtual void statusWithReply(Reply<Bytes> reply) = 0;

    // Serves `object` on `connection` (before it is resumed): each incoming message becomes a
    // call of it. The connection holds the object until it ends. A flag payload that is not
    // one flag is refused with a logged error.
    static void exportObject(platform::LinkConnection& connection, std::shared_ptr<FilterServiceProtocol> object);

    class Proxy;
};

// Calls a filter's service over a link connection; failures go to the error handler.
class FilterServiceProtocol::Proxy final : public FilterServiceProtocol {
public:
    Proxy(std::shared_ptr<platform::LinkConnection> connection, RemotePeer::ErrorHandler onError);

    // FilterServiceProtocol
    void registerWithReply(Reply<bool> reply) override;
    void rulesDidChange(Bytes rules) override;
    void settingsDidChange(Bytes settings) override;
    void setDefaultAction(bool allow) override;
    void snapshotWithReply(Reply<Bytes> reply) override;
    void shieldsDidChange(Bytes shieldFile) override;
    void filterConfigurationWithReply(Reply<Bytes> reply) override;
    void saveFilterConfiguration(Bytes configuration, Reply<Bytes> reply) override;
    void statusWithReply(Reply<Bytes> reply) override;

private:
    RemotePeer peer_;
};

}  // namespace tolva
