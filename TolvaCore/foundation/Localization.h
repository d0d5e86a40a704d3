#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace tolva {

// The user-visible text for `englishKey` in the user's language, from the string table in the
// shared module's resources (platform/StringTable.h). Keys are the English texts themselves; a
// key without a translation stands for itself.
std::string localized(std::string_view englishKey);

// A localized format with its arguments put in: the key's placeholders ("%@", "%ld", "%d",
// "%lu" and the positional "%2$@" forms) take the given texts in order; "%%" is a percent sign.
// Numbers are passed already written out. A placeholder without an argument stays empty.
std::string localizedFormat(std::string_view englishKey, std::initializer_list<std::string_view> arguments);

}  // namespace tolva
