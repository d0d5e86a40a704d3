/*
 * Turns the protection status into the sentence, colour name and recommended button of the Home
 * page, and an update status into the title of its chip. The functions are plain mappings that
 * keep no state; only the button also reads the score, from which it takes the first tip.
 */
#include "home/HomeStatus.h"

#include "foundation/Localization.h"
#include "settings/AppUpdater.h"

namespace sentora::HomeStatus {

using tolva::ProtectionStatus;

std::string headline(ProtectionStatus status) {
    switch (status) {
        case ProtectionStatus::strong: return tolva::localized("This computer is protected.");
        case ProtectionStatus::needsAttention: return tolva::localized("You're protected, almost perfectly.");
        case ProtectionStatus::off: return tolva::localized("Protection is paused.");
        case ProtectionStatus::notRunning: return tolva::localized("Protection isn't running yet.");
        case ProtectionStatus::stopped: return tolva::localized("The filter stopped.");
    }
    return {};
}

std::string_view tone(ProtectionStatus status) {
    switch (status) {
        case ProtectionStatus::strong: return "success";
        case ProtectionStatus::needsAttention: return "warning";
        case ProtectionStatus::off:
        case ProtectionStatus::notRunning:
        case ProtectionStatus::stopped: return "danger";
    }
    // Reached only by a value outside the enum, which then shows as danger rather than as
    // protected.
    return "danger";
}

// Covers the same statuses that tone() maps to danger; needsAttention warns without alarming.
bool alarming(ProtectionStatus status) {
    return status == ProtectionStatus::off || status == ProtectionStatus::notRunning ||
           status == ProtectionStatus::stopped;
}

Button button(ProtectionStatus status, const tolva::SecurityScore& score) {
    if (status == ProtectionStatus::notRunning) {
        return {.kind = Button::Kind::finishSetup,
                .title = tolva::localized("Finish setup"),
                .symbol = "wrench.and.screwdriver",
                .tooltip = {},
                .action = std::nullopt};
    }
    // Nothing to set up: the application reconnects by itself.
    if (status == ProtectionStatus::stopped || score.tips.empty()) return {};
    // The check above makes front() valid. That it is the tip with the largest gain rests on the
    // order of score.tips.
    const auto& tip = score.tips.front();
    return {.kind = Button::Kind::tip,
            .title = tip.title,
            .symbol = "sparkles",
            .tooltip = tip.detail,
            .action = tip.action};
}

std::optional<std::string> updateChipTitle(const UpdateStatus& status) {
    // An available state without a release also gives no title, so the dereference below is valid.
    if (status.state != UpdateStatus::State::available || !status.release) return std::nullopt;
    return tolva::localizedFormat("Update to %@", {status.release->version.description()});
}

}  // namespace sentora::HomeStatus
