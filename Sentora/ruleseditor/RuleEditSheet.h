#pragma once

#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/UUID.h"
#include "identity/AppIdentity.h"
#include "rules/Rule.h"
#include "ruleseditor/RuleEditorForm.h"

namespace sentora {

// The rule editor's state and its check before a save: the rule under edit, the destination,
// app and port texts apart from it, and the message of the last refused save. A name typed in
// its own script is stored in the ASCII form DNS and TLS report, and shown back as typed.
struct RuleEditSheet {
    tolva::Rule rule;
    bool isNew = false;
    RuleEditorForm::Kind kind = RuleEditorForm::Kind::ip;
    std::string value;
    std::optional<std::string> appKey;
    std::string portLow;
    std::string portHigh;
    std::optional<std::string> error;
    // The stored rule a second press replaces.
    std::optional<tolva::UUID> confirmReplace;

    RuleEditSheet(tolva::Rule edited, bool isNewRule);

    // Fills the texts from the rule; a rule for every server leaves the destination text as it was.
    void loadFromRule();

    // The rule to hand to the store, or none when the texts do not make a rule (or it would
    // duplicate a stored one): `error` then says why, and nothing is stored. `stored` are the
    // store's rules; `apps` are those the sheet offers.
    std::optional<tolva::Rule> validateAndSave(std::span<const tolva::Rule> stored,
                                               std::span<const tolva::AppIdentity> apps);
};

namespace RuleEdit {

// The destination the sheet stores for the texts, or the sentence that says why there is none.
std::expected<tolva::RemoteMatcher, std::string> destination(RuleEditorForm::Kind kind, std::string_view value);

// One port as typed: decimal digits only, an optional "+" in front, a "-" only before zero.
std::optional<std::uint16_t> port(std::string_view text);
// The range of the two texts: none for an empty first port; the first alone for an empty last
// one; else both, the last not below the first. Unexpected: the texts are no range.
struct NoPortRange {};
std::expected<std::optional<tolva::PortRange>, NoPortRange> portRange(std::string_view low, std::string_view high);

// The apps a rule can name: those the connection store has seen, then those of the stored rules,
// each once, ordered by display name compared by the code points of its composed form (upper
// case before lower case, letters beyond ASCII after it); equal names keep that order.
std::vector<tolva::AppIdentity> offeredApps(std::span<const tolva::AppIdentity> seen,
                                            std::span<const tolva::Rule> stored);

// "A rule for the same app and destination already exists (Block, forever). Click Add again…"
std::string replaceMessage(const tolva::Rule& stored, bool isNew);
// "once", "until restart", "forever", "until quit (pid 42)".
std::string lifetimeWords(const tolva::Lifetime& lifetime);

}  // namespace RuleEdit

}  // namespace sentora
