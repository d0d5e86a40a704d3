#pragma once

#include <string>
#include <string_view>

namespace tolva {

// The user-visible text for `englishKey` in the current locale. Keys are the English texts
// themselves; a key without a translation stands for itself.
std::string localized(std::string_view englishKey);

}  // namespace tolva
