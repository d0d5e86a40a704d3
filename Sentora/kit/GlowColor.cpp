/*
 * Defines the colour pairs and finds one by its name, with rose as the fallback.
 */
#include "kit/GlowColor.h"

#include "kit/NamedValue.h"

namespace sentora {

// The parental shields take these in their own order, one each.
const GlowColor GlowColor::rose{{251, 113, 133}, {225, 29, 72}};
const GlowColor GlowColor::amber{{251, 191, 36}, {251, 191, 36}};
const GlowColor GlowColor::emerald{{52, 211, 153}, {52, 211, 153}};
const GlowColor GlowColor::skyViolet{{96, 165, 250}, {139, 92, 246}};
const GlowColor GlowColor::orange{{251, 146, 60}, {251, 146, 60}};
const GlowColor GlowColor::roseFuchsia{{255, 77, 109}, {217, 70, 239}};
const GlowColor GlowColor::cyanBlue{{34, 211, 238}, {59, 130, 246}};

QStringList GlowColors::names() const {
    // These strings repeat the property names that the class declares, and named searches with
    // this list, so a new pair needs its constant, its property and an entry here.
    return {"rose", "amber", "emerald", "skyViolet", "orange", "roseFuchsia", "cyanBlue"};
}

GlowColor GlowColors::named(const QString& name) const { return namedValue(*this, names(), name, GlowColor::rose); }

}  // namespace sentora
