#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "flow/FlowEvent.h"
#include "foundation/Date.h"
#include "identity/AppIdentity.h"
#include "net/IPAddress.h"
#include "rules/NetworkTypes.h"

namespace tolva {

// What the rule engine knows about one new flow. `address` and `normalizedHost` are derived from
// the remote texts and stay consistent with them: the setters recompute them.
class FlowContext {
public:
    FlowContext(AppIdentity app, std::int32_t pid, std::optional<std::string> remoteHost, std::string remoteIP,
                std::uint16_t remotePort, NetProto proto, Direction direction, std::optional<std::string> resolvedHost,
                Date date);
    // The event's flow, dated at its timestamp; the filter then sets `fromExternalDrive` and
    // `agentID` itself.
    explicit FlowContext(const FlowEvent& event);

    AppIdentity app;
    std::int32_t pid = 0;
    std::uint16_t remotePort = 0;
    NetProto proto = NetProto::tcp;
    Direction direction = Direction::outbound;
    Date date;  // when the flow began; rule schedules are judged at this moment
    bool fromExternalDrive = false;
    std::optional<std::string> agentID;  // the AI coding agent the process belongs to

    const std::optional<std::string>& remoteHost() const { return remoteHost_; }
    const std::optional<std::string>& resolvedHost() const { return resolvedHost_; }
    const std::string& remoteIP() const { return remoteIP_; }
    // The parsed `remoteIP`, when it is an address.
    const std::optional<IPAddress>& address() const { return address_; }
    // `remoteHost`, else `resolvedHost`, in the form every host comparison uses.
    const std::optional<std::string>& normalizedHost() const { return normalizedHost_; }

    void setRemoteHost(std::optional<std::string> host);
    void setResolvedHost(std::optional<std::string> host);
    void setRemoteIP(std::string ip);

private:
    void deriveNormalizedHost();

    std::optional<std::string> remoteHost_;
    std::optional<std::string> resolvedHost_;
    std::string remoteIP_;
    std::optional<IPAddress> address_;
    std::optional<std::string> normalizedHost_;
};

}  // namespace tolva
