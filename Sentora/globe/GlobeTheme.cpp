/*
 * Holds the globe's colours: a theme for each security level, one for the kill switch, and a
 * colour for each traffic category.
 */
#include "globe/GlobeTheme.h"

namespace sentora {

using tolva::Category;
using tolva::SecurityLevel;

// Colours are matched by position, so their order must follow the fields of GlobeTheme.
GlobeTheme GlobeTheme::of(SecurityLevel level) {
    switch (level) {
        case SecurityLevel::home:
            return {{42, 14, 92}, {11, 6, 32}, {196, 181, 253}, {167, 139, 250}, {124, 58, 237}, {124, 58, 237}};
        case SecurityLevel::agent:
            return {{11, 63, 60}, {3, 16, 15}, {153, 246, 228}, {45, 212, 191}, {13, 148, 136}, {13, 148, 136}};
        case SecurityLevel::coffeeShop:
            return {{15, 44, 94}, {5, 10, 30}, {191, 219, 254}, {96, 165, 250}, {37, 99, 235}, {37, 99, 235}};
        case SecurityLevel::paranoid:
            return {{74, 48, 11}, {19, 11, 3}, {253, 230, 138}, {251, 191, 36}, {217, 119, 6}, {217, 119, 6}};
        case SecurityLevel::underAttack:
            return {{90, 15, 31}, {24, 4, 7}, {254, 205, 211}, {251, 113, 133}, {220, 38, 38}, {220, 38, 38}};
    }
    // Reached only by a value outside the named levels; the call returns from its first case, so
    // it recurses once.
    return of(SecurityLevel::home);
}

// Sets a seventh value, which the themes above leave at its default.
const GlobeTheme GlobeTheme::killSwitch{{18, 3, 4},    {3, 0, 1},     {122, 26, 31}, {255, 59, 48},
                                        {255, 59, 48}, {255, 42, 31}, true};

QColor globeColor(Category category) {
    switch (category) {
        case Category::auth: return {251, 191, 36};
        case Category::app: return {233, 213, 255};
        case Category::calls: return {251, 146, 60};
        case Category::content: return {103, 232, 249};
        case Category::telemetry: return {244, 114, 182};
        case Category::unknown: return {156, 143, 191};
    }
    // The same colour as unknown, for a value outside the named categories.
    return {156, 143, 191};
}

}  // namespace sentora
