/*
 * Defines the twelve shared palettes and the lookup that offers them to QML by name. The names
 * listed here are spelled like the QML properties and are handed to the lookup along with the
 * object itself, so a palette's name has to match in both places.
 */
#include "kit/IconPalette.h"

#include "kit/NamedValue.h"

namespace sentora {

// The triples are red, green and blue in the order of the fields: top, bottom, rim. In these rows
// they go from the lightest to the darkest.
const IconPalette IconPalette::violet{{167, 139, 250}, {124, 58, 237}, {76, 29, 149}};
const IconPalette IconPalette::periwinkle{{147, 165, 255}, {91, 91, 240}, {46, 42, 140}};
const IconPalette IconPalette::lavender{{196, 181, 253}, {139, 92, 246}, {91, 33, 182}};
const IconPalette IconPalette::orchid{{232, 121, 249}, {162, 28, 175}, {91, 15, 102}};
const IconPalette IconPalette::purple{{216, 180, 254}, {147, 51, 234}, {88, 28, 135}};
const IconPalette IconPalette::indigo{{139, 156, 255}, {79, 70, 229}, {42, 36, 122}};
const IconPalette IconPalette::grape{{183, 148, 246}, {109, 40, 217}, {59, 17, 120}};
const IconPalette IconPalette::iris{{165, 180, 252}, {99, 102, 241}, {49, 46, 129}};
const IconPalette IconPalette::fuchsia{{240, 171, 252}, {192, 38, 211}, {112, 26, 117}};
const IconPalette IconPalette::emerald{{110, 231, 183}, {16, 185, 129}, {6, 95, 70}};
const IconPalette IconPalette::amber{{252, 211, 77}, {245, 158, 11}, {146, 64, 14}};
const IconPalette IconPalette::rose{{255, 143, 163}, {255, 77, 109}, {159, 18, 57}};

QStringList IconPalettes::names() const {
    return {"violet", "periwinkle", "lavender", "orchid",  "purple", "indigo",
            "grape",  "iris",       "fuchsia",  "emerald", "amber",  "rose"};
}

IconPalette IconPalettes::named(const QString& name) const {
    return namedValue(*this, names(), name, IconPalette::violet);
}

}  // namespace sentora
