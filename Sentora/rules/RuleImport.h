#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "identity/AppIdentity.h"
#include "rulelist/RuleFile.h"
#include "rules/Rule.h"

// Reading a rules file into the store: which known app each line names, and what importing it
// would change.
namespace sentora::RuleImport {

// The apps the lines are matched against: those the connection store has seen, in its order,
// then those stored rules name; each app key once, at its first place.
std::vector<tolva::AppIdentity> knownApps(std::span<const tolva::AppIdentity> seen,
                                          std::span<const tolva::Rule> stored);

// The known app a line names. Identity text must match an app key (or "path:" and the path of
// an unsigned app) exactly, and a name is then not consulted. Otherwise the name, ignoring case,
// matches a display name exactly, then a signing identifier, then the start of a display name;
// the earliest known app wins each step.
std::optional<tolva::AppIdentity> resolveApp(std::span<const tolva::AppIdentity> known,
                                             const std::optional<std::string>& identity,
                                             const std::optional<std::string>& name);
// `resolveApp` over a copy of `known`, as the parser takes it.
tolva::RuleFile::AppResolver resolver(std::vector<tolva::AppIdentity> known);

// What importing a parsed file would do against the stored rules.
struct Analysis {
    std::vector<tolva::Rule> rules;  // to hand to the store, in file order: new and updated
    int updated = 0;                 // of `rules`, those that replace a stored rule
    int alreadyPresent = 0;          // parsed rules left out: the store has them already
    std::vector<tolva::RuleFile::Issue> issues;

    int newRules() const { return static_cast<int>(rules.size()) - updated; }
};
Analysis analyse(const tolva::RuleFile::Result& parsed, std::span<const tolva::Rule> stored);

// The label of the problems tile: "problem" for exactly one, else "problems".
std::string problemsLabel(int count);

}  // namespace sentora::RuleImport
