#include "FuzzTarget.h"
#include "foundation/Unicode.h"
#include "rulelist/RuleDedupe.h"
#include "rulelist/RuleFile.h"

namespace {

using namespace tolva;

// Identifiers and creation times are the reader's own; an empty note is the one thing the format
// drops on purpose, so it counts as none.
Rule comparable(Rule rule) {
    rule.id = UUID();
    rule.createdAt = Date{};
    if (rule.note && rule.note->empty()) rule.note.reset();
    return rule;
}

}  // namespace

// A rules file as a person may write it: whatever the import accepts, its export imports again
// without an issue, to the same rules with the same duplicate keys.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Date now{1'740'821'400};
    const RuleFile::AppResolver knowsNothing = [](const auto&, const auto&) { return std::optional<AppIdentity>(); };
    const auto text = fuzz::text(data, size);
    const auto imported = RuleFile::parse(text, knowsNothing, now);
    const auto exported = RuleFile::exportRules(imported.rules, now);
    // Only text that is not UTF-8 can give a rule that no file holds.
    fuzz::require(exported || !unicode::isValidUTF8(text), "rules imported from UTF-8 text export");
    if (!exported) return 0;
    const auto again = RuleFile::parse(*exported, knowsNothing, now);
    fuzz::require(again.issues.empty(), "an export of imported rules imports without issues");
    fuzz::require(again.rules.size() == imported.rules.size(), "an export of imported rules keeps every rule");
    for (std::size_t i = 0; i < imported.rules.size(); ++i) {
        fuzz::require(comparable(again.rules[i]) == comparable(imported.rules[i]), "an imported rule reads back alike");
        fuzz::require(RuleDedupe::key(again.rules[i]) == RuleDedupe::key(imported.rules[i]),
                      "an imported rule keeps its duplicate key");
    }
    return 0;
}
