/*
 * Turns the protection status, the flags, the byte counts and the surges into one comparable value
 * that tells the tray what to draw and say. The mood is settled first, since the choice of picture
 * depends on it; the surge and the rates are then added independently. The tooltip is built from
 * that finished value, not from the inputs.
 */
#include "menubar/StatusLabel.h"

namespace sentora::StatusLabel {

using tolva::MenuBarSummary::Status;
using Mood = MascotGlyph::Mood;

Mood mood(const Status& status) {
    switch (status.kind()) {
        case Status::Kind::protectedWithBlocks:
        case Status::Kind::protected_: return Mood::protected_;
        case Status::Kind::observing:
        case Status::Kind::notRunning: return Mood::observing;
        case Status::Kind::lockdown: return Mood::lockdown;
        case Status::Kind::killSwitch: return Mood::killSwitch;
    }
    return Mood::protected_;
}

std::optional<std::string> surgeToShow(const std::map<std::string, tolva::UploadSurge>& surges) {
    std::optional<std::string> best;
    std::uint64_t bestRate = 0;
    // The table walks by region code; only a strictly higher rate replaces the first seen.
    for (const auto& [region, surge] : surges) {
        // The first surge is taken even at rate 0, which the comparison with bestRate alone would
        // pass over. With rates DE 500, FR 900 and US 900, FR wins.
        if (!best || surge.perSecond() > bestRate) {
            best = region;
            bestRate = surge.perSecond();
        }
    }
    return best;
}

Look look(const Inputs& inputs) {
    Look result;
    result.mood = mood(inputs.status);
    result.pictureName = tolva::MenuBarSummary::title(inputs.status);
    // The kill switch outranks the flash, and the flash outranks the autopilot. During lockdown a
    // flash changes the picture and its name, but the mood stays lockdown.
    if (result.mood != Mood::killSwitch && inputs.flashing) {
        result.picture = Picture::blocked;
        result.pictureName = "Blocked a connection";
    } else if (result.mood == Mood::protected_ && inputs.autopilot) {
        result.picture = Picture::pilot;
    }
    result.surgeRegion = surgeToShow(inputs.surges);
    if (inputs.showRates) result.rateText = tolva::MenuBarSummary::trafficText(inputs.bytesIn, inputs.bytesOut);
    return result;
}

std::string tooltip(const Look& look, std::uint64_t bytesIn, std::uint64_t bytesOut) {
    std::string text = look.pictureName;
    if (look.surgeRegion) text += "\nUnusual upload: " + *look.surgeRegion;
    // The tooltip gives the rates even when the look carries none; the byte counts matter only
    // then.
    text += "\n" + look.rateText.value_or(tolva::MenuBarSummary::trafficText(bytesIn, bytesOut));
    return text;
}

}  // namespace sentora::StatusLabel
