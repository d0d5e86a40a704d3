#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "json/JSON.h"

namespace tolva {

// What the system knows about the program behind a flow: its signing identity and the path of
// its executable. `appKey()` is the text that stands for the app in rules, prompts and
// statistics; updates of the same program keep the same key.
struct AppIdentity {
    std::optional<std::string> signingID;
    std::optional<std::string> teamID;
    std::string path;
    bool isPlatformBinary = false;
    bool signatureInvalid = false;

    // No identity known: keyed "path:unknown", shown as an unnamed app.
    static const AppIdentity unknown;

    // Team identifier (or "system" without one: the distribution's own packaged programs), ":",
    // then the signing identifier with a helper suffix removed; unsigned code is "path:" and its
    // folded executable path.
    std::string appKey() const;

    // Room for an app key on the stack; only unusually long keys and path keys use the heap.
    struct KeyBuffer {
        std::array<char, 160> bytes;
        std::string spilled;
    };
    // `appKey()` written into `buffer`: the rule engine asks for a flow's key on every decision
    // and should not allocate for it. Valid while the buffer is.
    std::string_view appKey(KeyBuffer& buffer) const;
    // The innermost ".app" bundle name, else the last meaningful path component.
    std::string displayName() const;

    friend bool operator==(const AppIdentity&, const AppIdentity&) = default;
};

TOLVA_JSON_DECLARE_CODING(AppIdentity);

}  // namespace tolva

template <>
struct std::hash<tolva::AppIdentity> {
    std::size_t operator()(const tolva::AppIdentity& identity) const noexcept;
};
