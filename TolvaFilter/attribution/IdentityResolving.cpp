#include "attribution/IdentityResolving.h"

#include "attribution/AuditToken.h"

namespace tolva {

ResolvedIdentity UnknownIdentityResolver::resolve(std::optional<std::span<const std::uint8_t>> auditToken) {
    const auto token = auditToken ? AuditToken::read(*auditToken) : std::nullopt;
    if (!token) return {AppIdentity::unknown, 0};
    return {AppIdentity::unknown, token->pid, token->uid};
}

}  // namespace tolva
