#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "activity/ContentCategory.h"
#include "foundation/Date.h"
#include "foundation/RawValue.h"

namespace tolva {

struct Rule;

// A ready-made set of block rules for a stretch of time spent on one activity. The cases are
// listed in the order offered to the user.
enum class ActivityProfile { schoolwork, focus, work, privateShopping };

template <>
inline constexpr auto enumCases<ActivityProfile> = std::to_array<EnumCase<ActivityProfile>>({
    {ActivityProfile::schoolwork, "schoolwork"},
    {ActivityProfile::focus, "focus"},
    {ActivityProfile::work, "work"},
    {ActivityProfile::privateShopping, "privateShopping"},
});

// "activity." and the raw value: what the profile's rules carry in `Rule::profile` and what the
// filter settings name as the active profile while it runs.
std::string key(ActivityProfile profile);
// The name and one-sentence summary, in the user's language.
std::string title(ActivityProfile profile);
std::string summary(ActivityProfile profile);
// The name of the icon shown beside the title.
std::string_view symbolName(ActivityProfile profile);
// The kinds of content the profile blocks, in order.
std::span<const ContentCategory> categories(ActivityProfile profile);
// Whether the autopilot is switched on while the profile runs.
bool usesAutopilot(ActivityProfile profile);
// Whether the desktop's do-not-disturb mode is switched on too, through the user's shortcut.
bool usesFocusShortcut(ActivityProfile profile);

// One quick, always-on, outbound deny rule for any app per domain of the profile's categories
// (first place kept when a domain repeats), each with a new identifier.
std::vector<Rule> rules(ActivityProfile profile, Date createdAt);

}  // namespace tolva
