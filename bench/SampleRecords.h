#pragma once

// Records the JSON and link benchmarks code: shaped like what the filter really sends.

#include <cstddef>
#include <string>
#include <vector>

#include "flow/FlowEvent.h"
#include "rules/Rule.h"

namespace tolva::bench {

// One allowed HTTPS flow per event, with a name, an address and a deciding rule.
inline std::vector<FlowEvent> sampleFlowEvents(std::size_t count) {
    std::vector<FlowEvent> batch;
    batch.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        FlowEvent event;
        event.id = UUID::random();
        event.kind = FlowEvent::Kind::opened;
        event.timestamp = Date::now();
        event.app = AppIdentity{"org.example.Browser", "ABCDE12345", "/usr/lib/browser/browser", false, false};
        event.pid = 4242;
        event.remoteHost = "cdn" + std::to_string(i % 97) + ".example.com";
        event.remoteIP = "93.184.216." + std::to_string(i % 250);
        event.remotePort = 443;
        event.proto = NetProto::tcp;
        event.bytesOut = 517;
        event.verdict = Action::allow;
        event.matchedRuleID = UUID::random();
        batch.push_back(std::move(event));
    }
    return batch;
}

inline Rule sampleRule() {
    return Rule{
        .id = UUID::random(),
        .app = AppIdentity{"com.example.Browser", "ABCDE12345", "/Applications/Browser.app/Contents/MacOS/Browser",
                           false, false},
        .direction = Direction::outbound,
        .remote = RemoteMatcher::domain("example.com"),
        .port = PortRange{443, 443},
        .proto = NetProto::tcp,
        .action = Action::allow,
        .lifetime = Lifetime::forever(),
        .enabled = true,
        .createdAt = Date::now(),
    };
}

}  // namespace tolva::bench
