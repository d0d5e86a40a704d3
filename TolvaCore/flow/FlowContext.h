#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "flow/FlowEvent.h"
#include "foundation/Date.h"
#include "identity/AppIdentity.h"
#include "net/IPAddress.h"
#include "net/NetworkTypes.h"

namespace tolva {

// What the rule engine knows about one new flow. `address` and `normalizedHost` are derived from
// the remote texts and stay consistent with them: the setters recompute them.
//
// A context is made for every new flow, so one made from an event copies nothing: it shows the
// event's identity and texts, and the event must outlive it. One made from separate values
// keeps its own copies, shared by its copies.
class FlowContext {
public:
    FlowContext(AppIdentity app, std::int32_t pid, std::optional<std::string> remoteHost, std::string remoteIP,
                std::uint16_t remotePort, NetProto proto, Direction direction, std::optional<std::string> resolvedHost,
                Date date);
    // The event's flow, dated at its timestamp; the filter then sets `fromExternalDrive` and
    // `agentID` itself.
    explicit FlowContext(const FlowEvent& event);

    std::int32_t pid = 0;
    std::uint16_t remotePort = 0;
    NetProto proto = NetProto::tcp;
    Direction direction = Direction::outbound;
    Date date;  // when the flow began; rule schedules are judged at this moment
    bool fromExternalDrive = false;
    std::optional<std::string> agentID;  // the AI coding agent the process belongs to
    // The program behind the flow could not be known for sure: it may be any program, so every
    // rule that denies holds for it whatever program it names, and no rule that allows one
    // program does.
    bool unidentified = false;

    const AppIdentity& app() const { return *app_; }
    std::optional<std::string_view> remoteHost() const { return remoteHost_; }
    std::optional<std::string_view> resolvedHost() const { return resolvedHost_; }
    std::string_view remoteIP() const { return remoteIP_; }
    // The parsed `remoteIP`, when it is an address.
    const std::optional<IPAddress>& address() const { return address_; }
    // `remoteHost`, else `resolvedHost`, in the form every host comparison uses.
    std::optional<std::string_view> normalizedHost() const;

    void setRemoteHost(std::optional<std::string> host);
    void setResolvedHost(std::optional<std::string> host);
    void setRemoteIP(std::string ip);

private:
    // The texts of a context made from separate values; views point into it.
    struct Texts {
        AppIdentity app;
        std::optional<std::string> remoteHost;
        std::optional<std::string> resolvedHost;
        std::string remoteIP;
    };

    // Gives the context texts of its own, taken from what it shows now, and shows them.
    Texts& ownTexts();
    void show(const Texts& texts);
    void showOwnTexts();
    void deriveAddress();
    void deriveNormalizedHost();

    std::shared_ptr<const Texts> texts_;  // none for a context made from an event
    const AppIdentity* app_ = nullptr;
    std::optional<std::string_view> remoteHost_;
    std::optional<std::string_view> resolvedHost_;
    std::string_view remoteIP_;
    std::optional<IPAddress> address_;
    // The host to compare: a view of the remote or resolved host when it is in normal form
    // already (nearly always), else `normalizedCopy_`.
    std::optional<std::string_view> normalizedView_;
    std::string normalizedCopy_;
    bool normalizedIsCopy_ = false;
};

}  // namespace tolva
