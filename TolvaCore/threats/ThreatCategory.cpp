/*
 * Maps each threat category to the localized title that `ThreatAssessment::combine` puts,
 * lower-cased, into its evidence.
 */
#include "threats/ThreatCategory.h"

#include "foundation/Localization.h"

namespace tolva {

std::string title(ThreatCategory category) {
    switch (category) {
        case ThreatCategory::malware: return localized("Malware");
        case ThreatCategory::phishing: return localized("Phishing");
        case ThreatCategory::botnet: return localized("Botnet control server");
        case ThreatCategory::spamNetwork: return localized("Hijacked / spam network");
        case ThreatCategory::scam: return localized("Scam");
    }
    // Reached only by a value outside the enumerators, which gets an empty title.
    return {};
}

}  // namespace tolva
