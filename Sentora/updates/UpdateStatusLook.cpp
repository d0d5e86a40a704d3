/*
 * Maps an updater's status to everything the status chip draws. The state alone picks the pictures
 * and colours; the sentence follows the state too, except when idle, where it tells of the setup
 * or the last check. The remaining fields come from whether a check or a download is running.
 * Nothing is stored between calls: the clock, the locale and the motion setting are passed in.
 */
#include "updates/UpdateStatusLook.h"

#include "foundation/Localization.h"
#include "kit/Theme.h"
#include "locale/LocaleFormat.h"

namespace sentora {
namespace {

using State = UpdateStatus::State;

// The part of a look that depends on the state alone, before sentence, progress and button are
// added.
struct Glyph {
    const char* state;
    const char* mascot;
    QColor tint;
    const char* symbol;
    int size;
    QColor colour;
};

// Idle leaves the switch for the return at the end. There is no default case, so compilers can
// warn when a state added later has no entry.
Glyph glyphOf(State state) {
    switch (state) {
        case State::available:
            return {"available", "MascotUpdatesOutdated", theme::accent, "sparkles", 14, theme::accentPale};
        case State::downloading:
            return {"downloading", "MascotUpdates", theme::accent, "arrow.down.circle.fill", 16, theme::accentPale};
        case State::failed: return {"failed", "MascotUpdates", theme::warning, "exclamationmark", 14, theme::warning};
        case State::checking: return {"checking", "MascotUpdates", theme::accent, "", 13, theme::accentPale};
        case State::upToDate: return {"upToDate", "MascotUpdates", theme::success, "checkmark", 14, theme::success};
        case State::idle: break;
    }
    return {"idle", "MascotUpdates", theme::textPrimary, "arrow.down.app", 14, theme::textSecondary};
}

}  // namespace

std::string updateStatusLine(const UpdateStatusInputs& inputs, const tolva::Locale& locale) {
    switch (inputs.status.state) {
        case State::available: return tolva::localized("A new version is ready.");
        case State::downloading: return tolva::localized("Downloading…");
        case State::failed: return inputs.status.failure;
        case State::checking: return tolva::localized("Checking…");
        case State::upToDate:
            return tolva::localizedFormat("You have the latest version (%@).", {inputs.running.description()});
        case State::idle: break;
    }
    // A copy without a server would otherwise promise a check that never comes.
    if (!inputs.configured) return tolva::localized("Updates aren’t set up in this version yet.");
    // Must come before the next return, which dereferences the last check.
    if (!inputs.lastCheck) return tolva::localized("Not checked yet");
    // The interval runs from now to the check, so a past check counts as negative: an hour ago is
    // -3600 seconds.
    return tolva::localizedFormat(
        "Last checked %@", {tolva::LocaleFormat::relativeTime(inputs.lastCheck->secondsSince(inputs.now), locale)});
}

UpdateStatusLook updateStatusLook(const UpdateStatusInputs& inputs, const tolva::Locale& locale) {
    const auto state = inputs.status.state;
    const auto glyph = glyphOf(state);
    UpdateStatusLook look;
    look.state = glyph.state;
    look.mascot = glyph.mascot;
    look.badgeTint = glyph.tint;
    look.glyph = glyph.symbol;
    look.glyphSize = glyph.size;
    look.glyphColor = glyph.colour;
    look.sentence = updateStatusLine(inputs, locale);
    look.checking = state == State::checking;
    look.sentenceColor = look.checking ? theme::accentPale : theme::textSecondary;
    look.shimmer = look.checking && !inputs.reduceMotion;
    look.progressShown = state == State::downloading;
    // Zero outside a download, so that a fraction left in the status can't make two otherwise
    // equal looks differ.
    look.fraction = look.progressShown ? inputs.status.fraction : 0;
    look.buttonTitle = tolva::localized(look.checking ? "Checking…" : "Check for Updates");
    // A check can't be started twice from the button, nor without a configured server; the other
    // states leave it enabled.
    look.buttonEnabled = !look.checking && inputs.configured;
    return look;
}

}  // namespace sentora
