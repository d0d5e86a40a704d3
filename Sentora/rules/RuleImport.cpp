/*
 * Matches the lines of a rules file to known apps and sorts the parsed rules by what adding them
 * would change. The apps gathered by knownApps go into resolver, whose callback the parser uses to
 * name an app; the parse result then goes to analyse together with the stored rules. No state is
 * kept and nothing is stored here, so an analysis can be repeated whenever the stored rules
 * change.
 */
#include "rules/RuleImport.h"

#include <algorithm>
#include <unordered_set>

#include "foundation/Localization.h"
#include "foundation/Unicode.h"
#include "rulelist/RuleDedupe.h"

namespace sentora::RuleImport {

std::vector<tolva::AppIdentity> knownApps(std::span<const tolva::AppIdentity> seen,
                                          std::span<const tolva::Rule> stored) {
    std::vector<tolva::AppIdentity> known;
    std::unordered_set<std::string> keys;
    const auto keep = [&](const tolva::AppIdentity& app) {
        // The insert succeeds only for a key not seen before, so the order of the list, which
        // breaks ties in resolveApp, is that of first appearance.
        if (keys.insert(app.appKey()).second) known.push_back(app);
    };
    for (const auto& app : seen) keep(app);
    for (const auto& rule : stored)
        if (rule.app) keep(*rule.app);
    return known;
}

std::optional<tolva::AppIdentity> resolveApp(std::span<const tolva::AppIdentity> known,
                                             const std::optional<std::string>& identity,
                                             const std::optional<std::string>& name) {
    const auto first = [&](auto matches) -> std::optional<tolva::AppIdentity> {
        const auto found = std::ranges::find_if(known, matches);
        return found == known.end() ? std::nullopt : std::optional(*found);
    };
    if (identity) {
        return first([&](const tolva::AppIdentity& app) {
            return app.appKey() == *identity || (!app.signingID && "path:" + app.path == *identity);
        });
    }
    if (!name) return std::nullopt;
    using tolva::unicode::lowercased;
    const std::string wanted = lowercased(*name);
    if (auto app = first([&](const auto& a) { return lowercased(a.displayName()) == wanted; })) return app;
    if (auto app = first([&](const auto& a) { return lowercased(a.signingID.value_or("")) == wanted; })) return app;
    // "fire" gets as far as matching "Firefox" here only when no app has "fire" as its whole
    // display name or signing identifier.
    return first([&](const auto& a) { return lowercased(a.displayName()).starts_with(wanted); });
}

tolva::RuleFile::AppResolver resolver(std::vector<tolva::AppIdentity> known) {
    return
        [known = std::move(known)](const std::optional<std::string>& identity, const std::optional<std::string>& name) {
            return resolveApp(known, identity, name);
        };
}

Analysis analyse(const tolva::RuleFile::Result& parsed, std::span<const tolva::Rule> stored) {
    Analysis analysis;
    for (const auto& rule : parsed.rules) {
        // Must come before the count of updates, which may cover only rules that end up in the
        // list.
        if (tolva::RuleDedupe::isDuplicate(rule, stored)) continue;
        if (tolva::RuleDedupe::existing(rule, stored).existingID) ++analysis.updated;
        analysis.rules.push_back(rule);
    }
    // With 5 parsed rules, 2 of them duplicates and 1 replacing a stored rule, this gives 2,
    // updated is 1 and newRules() is 3 - 1 = 2.
    analysis.alreadyPresent = static_cast<int>(parsed.rules.size() - analysis.rules.size());
    analysis.issues = parsed.issues;
    return analysis;
}

std::string problemsLabel(int count) { return count == 1 ? tolva::localized("problem") : tolva::localized("problems"); }

}  // namespace sentora::RuleImport
