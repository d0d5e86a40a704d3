/*
 * Answers from the token alone, without looking at the process it names.
 */
#include "attribution/IdentityResolving.h"

#include "attribution/AuditToken.h"

namespace tolva {

ResolvedIdentity UnknownIdentityResolver::resolve(std::optional<std::span<const std::uint8_t>> auditToken,
                                                  const std::optional<RecordedProgram>&) {
    const auto token = auditToken ? AuditToken::read(*auditToken) : std::nullopt;
    if (!token) return {.app = AppIdentity::unknown, .unidentified = true};
    // Not marked unidentified: the token names a process, though its app stays unknown.
    return {AppIdentity::unknown, token->pid, token->uid};
}

}  // namespace tolva
