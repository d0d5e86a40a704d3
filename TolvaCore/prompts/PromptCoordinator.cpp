/*
 * Works out which prompt a flow shares and when its waits end, and hashes the key for the
 * coordinator's map.
 */
#include "prompts/PromptCoordinator.h"

#include <algorithm>

#include "foundation/Hashing.h"
#include "hosts/HostInput.h"

namespace tolva {

PromptKey PromptKey::of(const FlowEvent& event) {
    const auto& host = event.host();
    return PromptKey{event.app.appKey(), host ? HostInput::normalizedHost(*host) : event.remoteIP};
}

PromptDeadlines PromptDeadlines::starting(Date now, double promptDeadline, NetProto proto, double udpCap) {
    const auto request = now.addingSeconds(promptDeadline);
    // Datagrams (and pings) wait no longer than the cap: their sender resends or gives up soon.
    const bool datagram = proto == NetProto::udp || proto == NetProto::icmp;
    // With a prompt deadline of 60 s, a UDP cap of 10 s gives the flow 10 s, but a cap of 90 s
    // gives 60 s, so the flow's deadline is not later than the request's.
    return PromptDeadlines{request, datagram ? now.addingSeconds(std::min(udpCap, promptDeadline)) : request};
}

}  // namespace tolva

std::size_t std::hash<tolva::PromptKey>::operator()(const tolva::PromptKey& key) const noexcept {
    std::size_t seed = 0;
    tolva::hashCombine(seed, key.appKey);
    tolva::hashCombine(seed, key.remote);
    return seed;
}
