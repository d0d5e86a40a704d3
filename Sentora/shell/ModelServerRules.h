#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "foundation/Date.h"
#include "foundation/UUID.h"
#include "identity/AppIdentity.h"
#include "rules/Rule.h"

// The built-in rules that let the local model server fetch the assistant's model.
namespace sentora::ModelServerRules {

inline constexpr std::string_view assistantNote = "Sentora assistant: Ollama downloads the AI model for Ask Vigila";

// The model server as the filter names it on this system: the install script's program, which
// belongs to no package and goes by its path, and a package's program, which goes by the package.
std::vector<tolva::AppIdentity> identities();

// Allows `app` every outbound connection to the model server maker's domain and its subdomains,
// for ever, in the group "Assistant".
tolva::Rule assistantRule(const tolva::AppIdentity& app, std::string note, tolva::UUID id, tolva::Date now);

}  // namespace sentora::ModelServerRules
