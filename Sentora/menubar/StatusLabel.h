#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "kit/MascotGlyph.h"
#include "traffic/UploadSurgeDetector.h"
#include "wording/MenuBarSummary.h"

namespace sentora {

// What the tray item shows of the protection at a glance: which picture, the busiest unusual
// upload's country, the live rates when asked for, and the words a screen reader (and the
// tooltip) gives for them. Pure: the tray draws it.
namespace StatusLabel {

enum class Picture {
    head,     // the mood's head, coloured by the tray
    blocked,  // the red-pink head of the moment after a block
    pilot,    // the autopilot picture
};

struct Inputs {
    tolva::MenuBarSummary::Status status = tolva::MenuBarSummary::Status::protected_();
    bool autopilot = false;
    bool showRates = false;
    bool flashing = false;
    // The last second's bytes, both 0 before the first sample.
    std::uint64_t bytesIn = 0;
    std::uint64_t bytesOut = 0;
    // Destination country's region code → its surge.
    std::map<std::string, tolva::UploadSurge> surges;
};

struct Look {
    MascotGlyph::Mood mood = MascotGlyph::Mood::protected_;
    Picture picture = Picture::head;
    // The region code of the surge shown.
    std::optional<std::string> surgeRegion;
    // The compact rates, while they are asked for.
    std::optional<std::string> rateText;
    // What the picture says: the status line, or that a connection was just blocked.
    std::string pictureName;

    friend bool operator==(const Look&, const Look&) = default;
};

MascotGlyph::Mood mood(const tolva::MenuBarSummary::Status& status);
// The surge with the highest rate in whole bytes a second (a tenth of the window's bytes); equal
// rates go to the lowest region code, so equals never take turns.
std::optional<std::string> surgeToShow(const std::map<std::string, tolva::UploadSurge>& surges);
Look look(const Inputs& inputs);
// The tray's tooltip: the picture's words, then the surge and the rates, a line each.
std::string tooltip(const Look& look, std::uint64_t bytesIn, std::uint64_t bytesOut);

}  // namespace StatusLabel

}  // namespace sentora
