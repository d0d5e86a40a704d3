/*
 * Weighs a snapshot of the protection state into a score and collects tips for the weak spots it
 * meets on the way. An inactive or merely watching filter ends the work at once with a fixed score
 * and a single tip. Otherwise compute() starts from the mode's base, adds or subtracts points per
 * topic in one running total, and pushes tips beside the tests that call for them. The total is
 * then bounded and rounded, and the tips are sorted by gain.
 */
#include "score/SecurityScore.h"

#include <algorithm>
#include <cmath>

#include "foundation/Localization.h"

namespace tolva {
namespace {

using Tip = SecurityScore::Tip;
using Action = Tip::Action;
using Mode = FilterSettings::Mode;

// Halves away from zero: 66.5 gives 67.
std::int64_t rounded(double value) { return static_cast<std::int64_t>(std::round(value)); }

// Points added on top of the mode's base. The return after the switch serves only a value that is
// none of the enumerators.
double levelBonus(SecurityLevel level) {
    switch (level) {
        case SecurityLevel::home: return 0;
        case SecurityLevel::agent: return 3;
        case SecurityLevel::coffeeShop: return 5;
        case SecurityLevel::paranoid: return 9;
        case SecurityLevel::underAttack: return 12;
    }
    return 0;
}

Tip enableFilterTip() {
    return {localized("Turn on Sentora's filter"),
            localized("Finish setup so Sentora can see and protect every connection."), 60, Action::enableFilter};
}

Tip resumeProtectionTip() {
    return {localized("Resume protection"), localized("Sentora is only watching right now. Turn protection back on."),
            40, Action::resumeProtection};
}

Tip useAutopilotTip() {
    return {localized("Let Vigila Pilot handle the routine"),
            localized("Sentora's on-device model decides the obvious cases for you and learns from your choices."), 4,
            Action::useAutopilot};
}

Tip reviewSuggestionsTip(std::int64_t gain) {
    return {localized("Review suggested rules"),
            localized("A few connections were decided without a rule. One click turns them into rules."), gain,
            Action::reviewSuggestions};
}

Tip blockTelemetryTip(std::int64_t allowed, std::int64_t gain) {
    return {localized("Block tracking and telemetry"),
            localizedFormat("%lld tracking connections were allowed. Paranoid mode stops them.", {allowed}), gain,
            Action::blockTelemetry};
}

Tip reviewUnsignedTip(std::int64_t apps, std::int64_t gain) {
    return {apps == 1 ? localized("Check 1 unsigned app") : localizedFormat("Check %lld unsigned apps", {apps}),
            localized("Apps without a developer signature are the usual way malware slips in."), gain,
            Action::reviewUnsigned};
}

Tip enableAITip() {
    return {localized("Turn on the AI assistant"),
            localized("Understand orders like “block Teams” and get plain-language explanations. Runs on your "
                      "computer."),
            3, Action::enableAI};
}

}  // namespace

// The two early returns come before the kill switch is looked at, so an inactive filter scores 10
// even with the kill switch on.
SecurityScore SecurityScore::compute(const Inputs& in) {
    if (!in.filterActive) return {10, {enableFilterTip()}};
    if (!in.enforcing) return {35, {resumeProtectionTip()}};

    std::vector<Tip> tips;
    double total = 0;
    switch (in.mode) {
        case Mode::alert: total = in.autopilot ? 67 : 63; break;
        case Mode::silentAllow: total = 57; break;
        case Mode::silentDeny: total = 65; break;
    }
    // Autopilot answers prompts, so silent-allow gains nothing in points by it, yet is still told.
    if (in.mode != Mode::silentDeny && !in.autopilot) tips.push_back(useAutopilotTip());

    total += levelBonus(in.level);

    // The gain is what reaching a coverage of 0.6 would add: at 0.35 it is 0.25 * 12 = 3 points.
    // Just below 0.6 the gain can round to 0 and the tip still appears.
    if (in.ruleCoverage < 0.6) tips.push_back(reviewSuggestionsTip(rounded((0.6 - in.ruleCoverage) * 12)));
    // A negative share adds nothing and a share above 1 counts as 1, which keeps this part between
    // 0 and 12 points.
    if (in.ruleCoverage >= 0) total += 12 * std::min(in.ruleCoverage, 1.0);

    // Without telemetry there is no ratio to judge, so a flat 6 points apply and the division
    // below never sees a zero. With 10 seen and 4 blocked the ratio is 0.4: 3.2 points are added,
    // and the tip names 6 allowed connections with a gain of 4.8, rounded to 5.
    if (in.telemetrySeen <= 0) {
        total += 6;
    } else {
        const double blocked = static_cast<double>(in.telemetryBlocked) / static_cast<double>(in.telemetrySeen);
        total += 8 * blocked;
        if (blocked < 0.5) {
            tips.push_back(blockTelemetryTip(in.telemetrySeen - in.telemetryBlocked, rounded((1 - blocked) * 8)));
        }
    }

    if (in.unsignedAppsAllowed >= 1) {
        // The penalty stops at three apps, but the tip still names the full number: 5 apps cost 12
        // points and the text says 5.
        const std::int64_t counted = std::min<std::int64_t>(in.unsignedAppsAllowed, 3);
        total -= 4.0 * static_cast<double>(counted);
        tips.push_back(reviewUnsignedTip(in.unsignedAppsAllowed, 4 * counted));
    }

    if (in.blocklistEntries > 0) total += 2;

    // An assistant that is not available counts like one that is on, so nobody loses points or
    // gets a tip for something they cannot enable.
    if (in.aiEnabled || !in.aiAvailable) {
        total += 3;
    } else {
        tips.push_back(enableAITip());
    }

    // The kill switch lifts any total up to 95 to exactly 95 and leaves a higher one to the clamp.
    // The upper bound is needed: alert with autopilot, underAttack, full coverage, all telemetry
    // blocked, a blocklist and the assistant add up to 67 + 12 + 12 + 8 + 2 + 3 = 104.
    const double score = in.killSwitch && total <= 95 ? 95 : std::clamp(total, 0.0, 100.0);
    // Stable, so equal gains keep the order in which they were pushed: the autopilot tip, gain 4,
    // stays ahead of the tip for one unsigned app, also 4.
    std::ranges::stable_sort(tips, std::ranges::greater{}, &Tip::gain);
    return {rounded(score), std::move(tips)};
}

std::string SecurityScore::grade(std::int64_t value) {
    if (value >= 90) return localized("Excellent protection");
    if (value >= 75) return localized("Well protected");
    if (value >= 50) return localized("Good, can be better");
    return localized("Needs a little attention");
}

}  // namespace tolva
