#pragma once

#include <string>
#include <vector>

#include "foundation/URL.h"

namespace tolva {

// A citation of one entry of a public security or privacy framework (MITRE ATT&CK, MITRE ATLAS,
// OWASP Top 10 (2021), CNIL / GDPR). The catalogue below is built once, on first use.
struct FrameworkRef {
    std::string framework;
    std::string code;
    std::string name;
    URL url;

    // "framework:code", such as "MITRE ATT&CK:T1071"; the reference's identity and label.
    std::string id() const { return framework + ":" + code; }

    static const FrameworkRef& attackAppLayerProtocol();
    static const FrameworkRef& attackDNS();
    static const FrameworkRef& attackDGA();
    static const FrameworkRef& attackNonStandardPort();
    static const FrameworkRef& attackExfilC2();
    static const FrameworkRef& attackExfilWeb();
    static const FrameworkRef& attackPhishing();
    static const FrameworkRef& attackIngressTool();
    static const FrameworkRef& attackProxy();
    static const FrameworkRef& attackClientExploit();
    static const FrameworkRef& atlasLLMDataLeakage();
    static const FrameworkRef& atlasInferenceExfil();
    static const FrameworkRef& atlasAgentToolExfil();
    static const FrameworkRef& owaspCryptoFailures();
    static const FrameworkRef& owaspOutdatedComponents();
    static const FrameworkRef& owaspIntegrityFailures();
    static const FrameworkRef& cnilTransfer();
    static const FrameworkRef& cnilTrackers();

    // The eighteen references above, in that order.
    static const std::vector<FrameworkRef>& all();

    // An ATT&CK technique: its page is /techniques/ and the code with "." turned into "/".
    static FrameworkRef attack(std::string code, std::string name);
    // An ATLAS technique: its page is /techniques/ and the code unchanged.
    static FrameworkRef atlas(std::string code, std::string name);

    friend bool operator==(const FrameworkRef&, const FrameworkRef&) = default;
};

}  // namespace tolva

template <>
struct std::hash<tolva::FrameworkRef> {
    std::size_t operator()(const tolva::FrameworkRef& ref) const noexcept;
};
