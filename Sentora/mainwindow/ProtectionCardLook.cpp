/*
 * Works out everything the protection card shows from one set of inputs, keeping no state. Status
 * picks the dot, glow and title; the firewall, busy and kill switch flags settle the controls; the
 * link and the counters fill the remaining lines.
 */
#include "mainwindow/ProtectionCardLook.h"

#include "foundation/Localization.h"
#include "locale/LocaleFormat.h"

namespace sentora {
namespace {

// Lists every status without a default, so a compiler can warn when a new one is not handled.
Tone dotTone(tolva::ProtectionStatus status) {
    switch (status) {
        case tolva::ProtectionStatus::strong: return Tone::success;
        case tolva::ProtectionStatus::needsAttention: return Tone::warning;
        case tolva::ProtectionStatus::off:
        case tolva::ProtectionStatus::notRunning:
        case tolva::ProtectionStatus::stopped: return Tone::danger;
    }
    // Reached only by a value outside the listed ones, which then shows as danger.
    return Tone::danger;
}

}  // namespace

ProtectionCardLook protectionCardLook(const ProtectionCardInputs& inputs, const tolva::Locale& locale) {
    const bool cut = inputs.killSwitchOn;
    // Designated initialisers must follow the order in which the struct declares its fields. While
    // busy, both the switch and the orb are disabled; with the firewall off and not busy, only the
    // orb is. Counts are formatted with the locale passed in.
    return {
        .statusDot = dotTone(inputs.status),
        // The red dots glow amber too: only a strong status glows green.
        .statusGlow = inputs.status == tolva::ProtectionStatus::strong ? Tone::success : Tone::warning,
        .statusTitle = tolva::title(inputs.status),
        .switchEnabled = !inputs.busy,
        .orbEnabled = inputs.firewallOn && !inputs.busy,
        .killSwitchTitle = cut ? Tone::danger : Tone::textPrimary,
        // Off, the orb cannot be clicked: the line says why.
        .killSwitchLine = tolva::localized(cut                 ? "Internet cut · click to restore"
                                           : inputs.firewallOn ? "Click to cut the internet"
                                                               : "Turn the firewall on first."),
        .linkDot = inputs.link.connected ? Tone::success : Tone::textTertiary,
        // An unhealthy filter is still connected.
        .linkText = tolva::localized(inputs.link.connected ? "Filter connected" : "Filter offline"),
        .counts = tolva::localizedFormat("%@ · %@ blocked", {tolva::LocaleFormat::integer(inputs.connections, locale),
                                                             tolva::LocaleFormat::integer(inputs.blocked, locale)}),
        .countsHelp = tolva::localizedFormat(
            "Since Sentora started: %@ connections let through, %@ blocked. Home counts the whole day.",
            {tolva::LocaleFormat::integer(inputs.connections, locale),
             tolva::LocaleFormat::integer(inputs.blocked, locale)}),
    };
}

}  // namespace sentora
