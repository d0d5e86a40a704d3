/*
 * Builds the catalogue of framework citations and hashes a citation for unordered containers. The
 * builders `attack`, `atlas` and `owasp` each shape the page link of one framework and pass it to
 * `reference`, which assembles the struct; the CNIL entries call `reference` directly. Each named
 * accessor, generated by a macro, keeps its citation in a function-local static. `all` gathers
 * copies of them in one static list, so its first call builds whatever part of the catalogue does
 * not exist yet.
 */
#include "risk/FrameworkRef.h"

#include <algorithm>

#include "foundation/Hashing.h"
#include "foundation/Localization.h"

namespace tolva {
namespace {

constexpr const char* attackSite = "https://attack.mitre.org";
constexpr const char* atlasSite = "https://atlas.mitre.org";
constexpr const char* owaspSite = "https://owasp.org";
constexpr const char* cnilSite = "https://www.cnil.fr";

FrameworkRef reference(std::string framework, std::string code, std::string name, const std::string& link) {
    return FrameworkRef{std::move(framework), std::move(code), std::move(name), URL::fixed(link)};
}

FrameworkRef owasp(std::string code, std::string name, const char* path) {
    return reference("OWASP Top 10 (2021)", std::move(code), std::move(name), std::string(owaspSite) + path);
}

}  // namespace

FrameworkRef FrameworkRef::attack(std::string code, std::string name) {
    // The link needs its own copy, because `code` is moved into the result with its dots intact:
    // T1071.004 stays the code while its page becomes /techniques/T1071/004/.
    std::string path = code;
    std::ranges::replace(path, '.', '/');
    return reference("MITRE ATT&CK", std::move(code), std::move(name),
                     std::string(attackSite) + "/techniques/" + path + "/");
}

FrameworkRef FrameworkRef::atlas(std::string code, std::string name) {
    // Built in a statement of its own because `code` is moved from in the next one, where the
    // order of evaluating the arguments is not fixed.
    const std::string link = std::string(atlasSite) + "/techniques/" + code;
    return reference("MITRE ATLAS", std::move(code), std::move(name), link);
}

// The static is initialised once even when several threads race for the first call. A name passed
// through `localized` therefore keeps the text it had at that first call.
#define TOLVA_FRAMEWORK_CONSTANT(constant, ...)      \
    const FrameworkRef& FrameworkRef::constant() {   \
        static const FrameworkRef ref = __VA_ARGS__; \
        return ref;                                  \
    }

TOLVA_FRAMEWORK_CONSTANT(attackAppLayerProtocol, attack("T1071", "Application Layer Protocol (command and control)"))
TOLVA_FRAMEWORK_CONSTANT(attackDNS, attack("T1071.004", "Application Layer Protocol: DNS"))
TOLVA_FRAMEWORK_CONSTANT(attackDGA, attack("T1568.002", "Dynamic Resolution: Domain Generation Algorithms"))
TOLVA_FRAMEWORK_CONSTANT(attackNonStandardPort, attack("T1571", "Non-Standard Port"))
TOLVA_FRAMEWORK_CONSTANT(attackExfilC2, attack("T1041", "Exfiltration Over C2 Channel"))
TOLVA_FRAMEWORK_CONSTANT(attackExfilWeb, attack("T1567", "Exfiltration Over Web Service"))
TOLVA_FRAMEWORK_CONSTANT(attackPhishing, attack("T1566", "Phishing"))
TOLVA_FRAMEWORK_CONSTANT(attackIngressTool, attack("T1105", "Ingress Tool Transfer"))
TOLVA_FRAMEWORK_CONSTANT(attackProxy, attack("T1090", "Proxy"))
TOLVA_FRAMEWORK_CONSTANT(attackClientExploit, attack("T1203", "Exploitation for Client Execution"))
TOLVA_FRAMEWORK_CONSTANT(atlasLLMDataLeakage, atlas("AML.T0057", "LLM Data Leakage"))
TOLVA_FRAMEWORK_CONSTANT(atlasInferenceExfil, atlas("AML.T0024", "Exfiltration via AI Inference API"))
TOLVA_FRAMEWORK_CONSTANT(atlasAgentToolExfil, atlas("AML.T0086", "Exfiltration via AI Agent Tool Invocation"))
TOLVA_FRAMEWORK_CONSTANT(owaspCryptoFailures,
                         owasp("A02:2021", "Cryptographic Failures", "/Top10/A02_2021-Cryptographic_Failures/"))
TOLVA_FRAMEWORK_CONSTANT(owaspOutdatedComponents, owasp("A06:2021", "Vulnerable and Outdated Components",
                                                        "/Top10/A06_2021-Vulnerable_and_Outdated_Components/"))
TOLVA_FRAMEWORK_CONSTANT(owaspIntegrityFailures, owasp("A08:2021", "Software and Data Integrity Failures",
                                                       "/Top10/A08_2021-Software_and_Data_Integrity_Failures/"))
TOLVA_FRAMEWORK_CONSTANT(cnilTransfer,
                         reference("CNIL / GDPR", "Transfers", localized("Personal data sent outside the EU"),
                                   std::string(cnilSite) + "/fr/transferer-des-donnees-hors-de-lue"))
TOLVA_FRAMEWORK_CONSTANT(cnilTrackers, reference("CNIL / GDPR", "Traceurs", localized("Trackers and consent"),
                                                 std::string(cnilSite) + "/fr/cookies-et-autres-traceurs"))

#undef TOLVA_FRAMEWORK_CONSTANT

const std::vector<FrameworkRef>& FrameworkRef::all() {
    // Written by hand: a new constant must be added here as well, or `all` will not return it.
    static const std::vector<FrameworkRef> refs{
        attackAppLayerProtocol(), attackDNS(),           attackDGA(),
        attackNonStandardPort(),  attackExfilC2(),       attackExfilWeb(),
        attackPhishing(),         attackIngressTool(),   attackProxy(),
        attackClientExploit(),    atlasLLMDataLeakage(), atlasInferenceExfil(),
        atlasAgentToolExfil(),    owaspCryptoFailures(), owaspOutdatedComponents(),
        owaspIntegrityFailures(), cnilTransfer(),        cnilTrackers(),
    };
    return refs;
}

}  // namespace tolva

// Covers the same four fields as the defaulted equality, so equal citations hash alike. `id` uses
// only two of them, so citations with one id but different names are separate keys.
std::size_t std::hash<tolva::FrameworkRef>::operator()(const tolva::FrameworkRef& ref) const noexcept {
    return tolva::hashValues(ref.framework, ref.code, ref.name, ref.url);
}
