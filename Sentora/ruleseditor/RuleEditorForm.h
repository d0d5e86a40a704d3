#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/RawValue.h"
#include "identity/AppIdentity.h"
#include "rules/Rule.h"

// What the rule editor's form shows for the fields it edits: the kinds of destination, the
// sentence that previews the rule, the destination text as it is typed and the lifetimes it
// offers. The form itself checks nothing; the sheet does when it saves.
namespace sentora::RuleEditorForm {

// The kind of destination being entered, one per form of a rule's destination.
enum class Kind { any, host, domain, ip, cidr };

struct KindTexts {
    std::string label;        // in the kind picker
    std::string sentence;     // under the card's title
    std::string placeholder;  // of the text field; empty for `any`, which has none
};
KindTexts texts(Kind kind);

// The kind of a rule's destination.
Kind kindOf(const tolva::RemoteMatcher& remote);

// The first of `apps` whose key is `appKey`; none for none or no match.
std::optional<tolva::AppIdentity> selectedApp(const std::optional<std::string>& appKey,
                                              std::span<const tolva::AppIdentity> apps);

// The rule as it would be with the typed destination (trimmed of blanks, unchecked) and the
// chosen app; its ports stay as they are until the sheet saves.
tolva::Rule previewRule(tolva::Rule rule, Kind kind, std::string_view value, const std::optional<std::string>& appKey,
                        std::span<const tolva::AppIdentity> apps);

// The field's text after an edit: a website kind takes the host out of a pasted address (a
// whole website reduced to its registrable domain) and loses surrounding blanks; addresses stay
// as typed.
std::string destinationText(Kind kind, std::string_view typed);

// The lifetimes offered: always and until restart, and until the app quits only while the rule
// has that lifetime (with its process).
struct LifetimeSegment {
    std::string title;
    tolva::Lifetime lifetime;
};
std::vector<LifetimeSegment> lifetimeSegments(const tolva::Lifetime& current);

}  // namespace sentora::RuleEditorForm

template <>
inline constexpr auto tolva::enumCases<sentora::RuleEditorForm::Kind> =
    std::to_array<tolva::EnumCase<sentora::RuleEditorForm::Kind>>({
        {sentora::RuleEditorForm::Kind::any, "any"},
        {sentora::RuleEditorForm::Kind::host, "host"},
        {sentora::RuleEditorForm::Kind::domain, "domain"},
        {sentora::RuleEditorForm::Kind::ip, "ip"},
        {sentora::RuleEditorForm::Kind::cidr, "cidr"},
    });
