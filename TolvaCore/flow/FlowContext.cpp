#include "flow/FlowContext.h"

#include "hosts/HostInput.h"

namespace tolva {

FlowContext::FlowContext(AppIdentity owner, std::int32_t processID, std::optional<std::string> remoteHost,
                         std::string remoteIP, std::uint16_t port, NetProto protocol, Direction flowDirection,
                         std::optional<std::string> resolvedHost, Date began)
    : app(std::move(owner)),
      pid(processID),
      remotePort(port),
      proto(protocol),
      direction(flowDirection),
      date(began),
      remoteHost_(std::move(remoteHost)),
      resolvedHost_(std::move(resolvedHost)) {
    setRemoteIP(std::move(remoteIP));
    deriveNormalizedHost();
}

FlowContext::FlowContext(const FlowEvent& event)
    : FlowContext(event.app, event.pid, event.remoteHost, event.remoteIP, event.remotePort, event.proto,
                  event.direction, event.resolvedHost, event.timestamp) {}

void FlowContext::setRemoteHost(std::optional<std::string> host) {
    remoteHost_ = std::move(host);
    deriveNormalizedHost();
}

void FlowContext::setResolvedHost(std::optional<std::string> host) {
    resolvedHost_ = std::move(host);
    deriveNormalizedHost();
}

void FlowContext::setRemoteIP(std::string ip) {
    remoteIP_ = std::move(ip);
    address_ = IPAddress::parse(remoteIP_);
}

void FlowContext::deriveNormalizedHost() {
    const auto& host = remoteHost_ ? remoteHost_ : resolvedHost_;
    normalizedHost_ = host ? std::optional<std::string>(HostInput::normalizedHost(*host)) : std::nullopt;
}

}  // namespace tolva
