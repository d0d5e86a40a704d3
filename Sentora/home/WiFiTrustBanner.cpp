/*
 * Turns one Wi-Fi warning into the texts, symbol and flags the trust banner shows. A switch on the
 * warning's kind returns at once for a new access point and for a security downgrade, while a
 * duplicate broadcast leaves the switch and is built after it. Nothing is kept between calls.
 */
#include "home/WiFiTrustBanner.h"

#include "foundation/Localization.h"
#include "foundation/Unicode.h"

namespace sentora::WiFiTrustBanner {

Look look(const tolva::WiFiWarning& warning) {
    using Tag = tolva::WiFiWarning::Kind::Tag;
    // The network's name stands as it came, between curly quotes.
    const std::string& name = warning.ssid;
    switch (warning.kind.tag()) {
        case Tag::newAccessPoint:
            return {.title = tolva::localizedFormat("\u201C%@\u201D is answered by a new access point", {name}),
                    .explanation = tolva::localized(
                        "Probably just a replaced or added router. Vigila will remember it if you confirm."),
                    .symbol = "wifi",
                    .alarming = false,
                    .asksFirst = false};
        case Tag::securityDowngrade: {
            // The earlier security may be unknown. The sentence then reads "It was stronger
            // security before", so a translated fallback has to fit the same slot as a security
            // title.
            const std::string previous = warning.previousSecurity ? tolva::title(*warning.previousSecurity)
                                                                  : tolva::localized("stronger security");
            return {.title = tolva::localizedFormat("\u201C%@\u201D looks weaker than the network you trust", {name}),
                    .explanation = tolva::localizedFormat(
                        "It was %@ before; now it's %@. This can be how a fake network gets you to join it \u2014 "
                        "check the network name with whoever runs it before continuing.",
                        {previous, tolva::unicode::lowercased(tolva::title(warning.currentSecurity))}),
                    .symbol = "wifi.exclamationmark",
                    .alarming = true,
                    .asksFirst = true};
        }
        case Tag::duplicateBroadcast: break;
    }
    // Only a duplicate broadcast may get here: std::get throws on a variant that holds another
    // alternative, so a new kind needs a case of its own that returns.
    const auto strongest = std::get<tolva::WiFiWarning::Kind::DuplicateBroadcast>(warning.kind.value()).otherSecurity;
    return {.title = tolva::localizedFormat("Two devices are answering to \u201C%@\u201D right now", {name}),
            .explanation = tolva::localizedFormat(
                "One is %@, the other weaker. A real network doesn't normally do that \u2014 it may be an impostor "
                "set up to look like this one.",
                {tolva::unicode::lowercased(tolva::title(strongest))}),
            .symbol = "wifi.exclamationmark",
            .alarming = true,
            .asksFirst = true};
}

}  // namespace sentora::WiFiTrustBanner
