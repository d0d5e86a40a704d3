#pragma once

#include <span>
#include <string_view>

#include "activity/ContentCategory.h"

// One fixed, ordered list of domains per content category. Each entry is blocked together with
// every name below it; no entry is in two lists.
namespace tolva::ContentCatalog {

std::span<const std::string_view> domains(ContentCategory category);

}  // namespace tolva::ContentCatalog
