#pragma once

#include <memory>

#include "LinkConnection.h"
#include "link/FilterServiceProtocol.h"

namespace tolva {

class ExtensionXPCServer;
class FilterServiceDelegate;

// What the filter serves on each accepted connection: it decodes the application's calls and
// hands them to the provider through the server. Undecodable payloads are dropped without a
// word (a configuration to save is answered with why); once the server or the provider is gone,
// registration replies false, the snapshot is empty, pushes are dropped and a configuration is
// not saved. It does not check that the caller registered.
class FilterService final : public FilterServiceProtocol {
public:
    FilterService(std::weak_ptr<ExtensionXPCServer> server, std::weak_ptr<platform::LinkConnection> connection);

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
    std::shared_ptr<FilterServiceDelegate> delegate() const;

    std::weak_ptr<ExtensionXPCServer> server_;
    std::weak_ptr<platform::LinkConnection> connection_;
};

}  // namespace tolva
