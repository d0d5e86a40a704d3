/*
 * Keeps the fixed backdrop colours of each security mode and of the kill switch, and finds them
 * for QML by mode name, with `alert` overriding the mode.
 */
#include "kit/ModeColors.h"

#include "foundation/RawValue.h"

namespace sentora {

using tolva::SecurityLevel;

ModeColors ModeColors::of(SecurityLevel level) {
    switch (level) {
        // The triples follow the member order: glow, top, spark.
        case SecurityLevel::home: return {{58, 27, 71}, {27, 16, 36}, {109, 40, 217}};
        case SecurityLevel::agent: return {{11, 59, 58}, {8, 26, 28}, {13, 148, 136}};
        case SecurityLevel::coffeeShop: return {{22, 50, 94}, {15, 22, 40}, {37, 99, 235}};
        case SecurityLevel::paranoid: return {{74, 52, 16}, {28, 21, 9}, {217, 119, 6}};
        case SecurityLevel::underAttack: return {{82, 18, 34}, {32, 11, 17}, {220, 38, 38}};
    }
    // Reached only by a value outside the cases; home has a case, so the call ends there.
    return of(SecurityLevel::home);
}

const ModeColors ModeColors::killSwitch{{61, 5, 9}, {18, 2, 3}, {255, 31, 31}};

ModeColors Backdrops::colors(const QString& level, bool alert) const {
    const auto mode = tolva::fromRawValue<SecurityLevel>(level.toStdString()).value_or(SecurityLevel::home);
    return ModeColors::backdrop(mode, alert);
}

}  // namespace sentora
