#include "foundation/Localization.h"

namespace tolva {

std::string localized(std::string_view englishKey) { return std::string(englishKey); }

}  // namespace tolva
