#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "locale/Locale.h"
#include "net/NetworkTypes.h"

// How an activity row words what is not plain data: the name of a destination without a host
// name, and the explanation of a decision the autopilot made.
namespace tolva::ActivityCopy {

// The verdict of an activity row.
enum class Verdict { allowed, blocked, asked };

// Allow is allowed, deny blocked, no verdict yet asked.
constexpr Verdict verdict(std::optional<Action> action) {
    if (!action) return Verdict::asked;
    return *action == Action::allow ? Verdict::allowed : Verdict::blocked;
}

// The host (trimmed, as it is); else "a server in " and the country's name in the locale; else
// "an unknown server". Never empty.
std::string remoteText(const std::optional<std::string>& host, const std::optional<std::string>& countryCode,
                       const Locale& locale);

// For the note of an autopilot rule ("Vigila Pilot 91%: new destination ↑block, ..."), the
// sentence "The AI blocked it: ..." (or allowed) with up to two of its reasons; nothing for any
// other note.
std::optional<std::string> verdictText(const std::optional<std::string>& reason, bool blocked);

// One reason without its direction marker ("↑block" or "↓allow") and surrounding blanks.
std::string cleanReason(std::string_view reason);

}  // namespace tolva::ActivityCopy
