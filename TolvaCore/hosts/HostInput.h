#pragma once

#include <string>
#include <string_view>

// Host texts as the user types them and as every host comparison sees them.
namespace tolva::HostInput {

// Lower-cased (Unicode default mapping) with every trailing "." removed; nothing else changes.
// Rules, threat lists, shields, categories, brands and prompts all compare hosts in this form.
std::string normalizedHost(std::string_view host);

}  // namespace tolva::HostInput
