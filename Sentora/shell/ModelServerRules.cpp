/*
 * Builds the values that describe the local model server to the rule system: the identities it may
 * run under, and a rule that lets one such identity reach the model host. The two functions share
 * no state; calling assistantRule once for each identity gives two rules that differ in their app.
 */
#include "shell/ModelServerRules.h"

#include "PackageProvenance.h"
#include "modelserver/Ollama.h"

namespace sentora::ModelServerRules {

std::vector<tolva::AppIdentity> identities() {
    return {
        tolva::AppIdentity{.signingID = std::nullopt,
                           .teamID = std::nullopt,
                           .path = "/usr/local/bin/ollama",
                           .isPlatformBinary = false,
                           .signatureInvalid = false},
        tolva::AppIdentity{.signingID = "ollama",
                           .teamID = std::string(tolva::platform::PackageProvenance::packageTeam),
                           .path = "/usr/bin/ollama",
                           .isPlatformBinary = false,
                           .signatureInvalid = false},
    };
}

// The caller supplies the id and the time, so equal arguments give equal rules. The empty port and
// schedule set no limit of their own.
tolva::Rule assistantRule(const tolva::AppIdentity& app, std::string note, tolva::UUID id, tolva::Date now) {
    return tolva::Rule{
        .id = id,
        .app = app,
        .direction = tolva::Direction::outbound,
        .remote = tolva::RemoteMatcher::domain(std::string(tolva::Ollama::host)),
        .port = std::nullopt,
        .proto = tolva::NetProto::any,
        .action = tolva::Action::allow,
        .lifetime = tolva::Lifetime::forever(),
        .enabled = true,
        .createdAt = now,
        .note = std::move(note),
        .profile = std::nullopt,
        .group = "Assistant",
        .schedule = std::nullopt,
        .quickFlag = std::nullopt,
    };
}

}  // namespace sentora::ModelServerRules
