#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "help/HelpTopic.h"

// The fixed help topics that the help window, the Help menu, hover help and "Show Me Where"
// share. Their order is the order of every list made from them.
namespace tolva::HelpCatalog {

// The 49 topics, built once (titles, summaries and places in the user's language).
const std::vector<HelpTopic>& topics();
// The first topic whose id is exactly `id`; nothing when none is.
const HelpTopic* topic(std::string_view id);
// The main pages' keyboard shortcuts by page title, as the page topics carry them.
const std::map<std::string, std::string>& pageShortcuts();

}  // namespace tolva::HelpCatalog
