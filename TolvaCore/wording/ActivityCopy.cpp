/*
 * Turns a connection's destination and the autopilot's note into display text. The destination
 * falls back from host to country to a fixed phrase. A note is recognised by its prefix, cut at
 * the commas after its first colon, narrowed to the reasons whose marker matches the verdict, and
 * stripped of those markers by cleanReason.
 */
#include "wording/ActivityCopy.h"

#include "foundation/Localization.h"
#include "foundation/Text.h"
#include "foundation/Unicode.h"
#include "geo/CountryFlag.h"
#include "locale/Locale.h"

namespace tolva::ActivityCopy {
namespace {

constexpr std::string_view blockMarker = "↑block";
constexpr std::string_view allowMarker = "↓allow";
constexpr std::size_t shownReasons = 2;

// The blank that ends each prefix keeps a longer first word, such as "Autopilots", from matching.
bool isAutopilotNote(std::string_view note) {
    return note.starts_with("Vigila Pilot ") || note.starts_with("Autopilot ");
}

}  // namespace

std::string remoteText(const std::optional<std::string>& host, const std::optional<std::string>& countryCode,
                       const Locale& locale) {
    if (host) {
        const auto trimmed = unicode::trimmingWhitespace(*host);
        // A host made only of blanks counts as no host, so the country still gets its turn.
        if (!trimmed.empty()) return std::string(trimmed);
    }
    if (countryCode) {
        const auto code = unicode::trimmingWhitespace(*countryCode);
        if (const auto name = CountryFlag::name(code, locale)) return localizedFormat("a server in %@", {*name});
    }
    return localized("an unknown server");
}

std::optional<std::string> verdictText(const std::optional<std::string>& reason, bool blocked) {
    if (!reason || !isAutopilotNote(*reason)) return std::nullopt;
    const auto colon = reason->find(':');
    if (colon == std::string::npos) return std::nullopt;
    const std::string head = localized(blocked ? "The AI blocked it" : "The AI allowed it");

    std::vector<std::string> reasons;
    for (const auto& piece : text::splitDroppingEmpty(std::string_view(*reason).substr(colon + 1), ",")) {
        const auto trimmed = unicode::trimmingWhitespace(piece);
        // Trimming has to come before the marker test below, because a blank after the marker
        // would defeat ends_with.
        if (!trimmed.empty()) reasons.emplace_back(trimmed);
    }
    const std::string_view marker = blocked ? blockMarker : allowMarker;
    std::vector<std::string> kept;
    for (const auto& candidate : reasons) {
        if (candidate.ends_with(marker)) kept.push_back(candidate);
    }
    // With no reason marked for this verdict, the unfiltered list stands in. "Autopilot 91%: new
    // ↑block, known ↓allow" gives "new" when blocked; with both marked ↓allow it would give both.
    if (kept.empty()) kept = reasons;

    std::vector<std::string> shown;
    for (std::size_t i = 0; i < kept.size() && i < shownReasons; ++i) shown.push_back(cleanReason(kept[i]));
    if (shown.empty()) return head;
    // An AI verdict, then its reasons.
    return localizedFormat("%@: %@", {head, text::joined(shown, ", ")});
}

std::string cleanReason(std::string_view reason) {
    // size() counts bytes, so the multi-byte arrow goes together with its word.
    if (reason.ends_with(blockMarker)) reason.remove_suffix(blockMarker.size());
    if (reason.ends_with(allowMarker)) reason.remove_suffix(allowMarker.size());
    return std::string(unicode::trimmingWhitespace(reason));
}

}  // namespace tolva::ActivityCopy
