/*
 * Lets GoogleTest print identities; it finds PrintTo through the namespace of the argument's type,
 * so both overloads must stay in tolva. The one for a resolved identity builds on the other.
 */
#pragma once

#include <ostream>

#include "attribution/IdentityResolving.h"
#include "identity/AppIdentity.h"

// Readable identities in the messages of failed expectations.
namespace tolva {

inline void PrintTo(const AppIdentity& identity, std::ostream* out) {
    *out << "{signingID " << identity.signingID.value_or("none") << ", team " << identity.teamID.value_or("none")
         << ", path " << identity.path << (identity.isPlatformBinary ? ", platform" : "")
         << (identity.signatureInvalid ? ", invalid" : "") << "}";
}

inline void PrintTo(const ResolvedIdentity& resolved, std::ostream* out) {
    PrintTo(resolved.app, out);
    *out << " pid " << resolved.pid;
}

}  // namespace tolva
