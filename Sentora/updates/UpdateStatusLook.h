#pragma once

#include <QColor>
#include <optional>
#include <string>

#include "foundation/Date.h"
#include "settings/AppUpdater.h"

namespace tolva {
class Locale;
}

namespace sentora {

// What the update status chip shows for the updater's status: the mascot picture, the badge's
// disc and glyph, the status sentence, the progress bar and the check button.
struct UpdateStatusLook {
    std::string state;  // the status's name, which the view's motions follow ("checking", …)
    std::string mascot;
    QColor badgeTint;   // the disc is this at 16 %
    std::string glyph;  // a symbol's name; none while checking, which draws a ring and an arrow
    int glyphSize = 14;
    QColor glyphColor;
    std::string sentence;
    QColor sentenceColor;
    bool shimmer = false;  // the sentence's band of light, while checking with motion on
    bool progressShown = false;
    double fraction = 0;
    bool checking = false;
    std::string buttonTitle;
    bool buttonEnabled = true;

    friend bool operator==(const UpdateStatusLook&, const UpdateStatusLook&) = default;
};

struct UpdateStatusInputs {
    UpdateStatus status;
    std::optional<tolva::Date> lastCheck;
    tolva::Date now;
    tolva::AppVersion running;
    bool configured = true;
    bool reduceMotion = false;
};

UpdateStatusLook updateStatusLook(const UpdateStatusInputs& inputs, const tolva::Locale& locale);

// The chip's status sentence alone.
std::string updateStatusLine(const UpdateStatusInputs& inputs, const tolva::Locale& locale);

}  // namespace sentora
