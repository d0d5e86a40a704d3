/*
 * Turns a host summary, together with what the caller looked up about it, into the reason text and
 * the mascot names shown for it. Both reason and mascots ask autopilotReason first, so the
 * autopilot's words and its mascot appear under the same condition. Nothing is kept between calls.
 */
#include "activity/ActivityReasons.h"

#include <algorithm>

#include "shields/ShieldSet.h"
#include "wording/ActivityCopy.h"

namespace sentora::ActivityReasons {

namespace {

bool denied(const HostSummary& summary) { return summary.verdict == tolva::Action::deny; }

}  // namespace

std::optional<std::string> autopilotReason(const HostSummary& summary, const tolva::Rule* rule) {
    // A rule alone is not enough: without a last rule id the summary gets no autopilot words.
    if (!summary.lastRuleID || !rule || rule->group != "Autopilot") return std::nullopt;
    return tolva::ActivityCopy::verdictText(rule->note, denied(summary));
}

std::optional<Reason> reason(const HostSummary& summary, const Sources& sources) {
    if (auto text = autopilotReason(summary, sources.rule)) return Reason{std::move(*text), "sparkles"};
    if (denied(summary) && sources.blockBadge) return sources.blockBadge;
    return std::nullopt;
}

std::vector<std::string> mascots(const HostSummary& summary, const Sources& sources) {
    std::vector<std::string> names;
    const auto add = [&](const std::string& name) {
        if (std::ranges::find(names, name) == names.end()) names.push_back(name);
    };
    if (autopilotReason(summary, sources.rule)) add("MascotPilot");
    if (!denied(summary)) return names;
    if (sources.blockMascot) add(*sources.blockMascot);
    // The name the filter matched its lists against: the asked one, else the one a DNS answer gave.
    if (sources.shields && sources.shields->match(summary.name())) add("MascotParental");
    if (sources.killSwitch) add("MascotKillSwitch");
    // At most four names gather above, so the cut can drop only the kill switch's, added last.
    if (names.size() > 3) names.resize(3);
    return names;
}

}  // namespace sentora::ActivityReasons
