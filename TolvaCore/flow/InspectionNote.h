#pragma once

#include <optional>
#include <string>
#include <vector>

#include "json/JSON.h"

namespace tolva {

// What inspection saw in one flow. An absent text means nothing of that kind was seen.
struct InspectionNote {
    std::optional<std::string> sni;             // server name of the ClientHello, lower case
    std::optional<std::string> alpn;            // first application protocol offered
    std::optional<std::string> tlsFingerprint;  // ClientHello fingerprint
    std::optional<std::string> httpMethod;
    std::optional<std::string> httpHost;  // the request's "host" header
    std::optional<std::string> httpPath;  // request target, at most its first 200 characters
    std::optional<std::string> userAgent;
    std::optional<std::string> dnsQuery;  // question name of a DNS query
    // Labels of the kinds of sensitive data found, each once, in ascending code-point order.
    std::vector<std::string> findings;
    std::optional<std::string> blockedReason;  // why inspection blocked the flow

    bool isEmpty() const { return *this == InspectionNote{}; }

    // A name for a destination that has none yet (`existing` absent): the server name, when it is
    // a dotted name and not an address text.
    std::optional<std::string> hostName(const std::optional<std::string>& existing) const;

    friend bool operator==(const InspectionNote&, const InspectionNote&) = default;
};

// "findings" is always written and required when read; the texts are left out when absent.
TOLVA_JSON_DECLARE_CODING(InspectionNote);

}  // namespace tolva
