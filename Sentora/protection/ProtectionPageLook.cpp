/*
 * Turns protection state into what the page displays: a security level into a tile colour, the
 * firewall flag into the card's texts, two dates into an "Updated" sentence. The functions keep no
 * state of their own. The table of inspection checks binds each switch's texts to one settings
 * flag through a pointer to member, so a single loop can show and change them.
 */
#include "protection/ProtectionPageLook.h"

#include "foundation/Localization.h"
#include "kit/Theme.h"
#include "locale/LocaleFormat.h"

namespace sentora {

QColor modeTint(tolva::SecurityLevel level) {
    using enum tolva::SecurityLevel;
    // The switch has no default branch, so a level without a case here ends at the return below
    // and gets the home colour.
    switch (level) {
        case home: return theme::success;
        // A teal of this page only, apart from the palette's greens.
        case agent: return QColor(20, 184, 166);
        case coffeeShop: return theme::accentSoft;
        case paranoid: return theme::warning;
        case underAttack: return theme::danger;
    }
    return theme::success;
}

// `settings.*check.flag` reads or sets the flag of a row. The array's length is also fixed in the
// header's declaration, so a new row means changing both.
const std::array<InspectionCheck, 3> inspectionChecks{{
    {"lock", "See which website a secure connection is for",
     "Reads the website name every encrypted connection announces, and blocks it if it's on a threat list.",
     "Secure connections", "TLS ClientHello: server name (SNI), ALPN and fingerprint",
     &tolva::InspectionSettings::tlsHandshake},
    {"creditcard", "Stop secrets sent in the clear",
     "Blocks unencrypted web requests that carry card numbers, bank details, passwords or keys.", "Unencrypted secrets",
     "Plaintext HTTP data-loss prevention", &tolva::InspectionSettings::plaintextDLP},
    {"arrow.triangle.branch", "Stop data hidden in name lookups",
     "Blocks a trick malware uses to smuggle data out inside website-name requests.", "Hidden data in lookups",
     "DNS tunneling detection", &tolva::InspectionSettings::dnsTunneling},
}};

ProtectionCardTexts protectionCardTexts(bool firewallOn) {
    if (firewallOn) {
        return {"shield.lefthalf.filled", "violet", "Protection is on",
                "Vigila checks every app's connections against your rules and blocks what they say to block."};
    }
    return {"shield.slash", "rose", "Protection is paused",
            "Vigila only watches: every connection is shown, nothing is blocked or asked. Your rules are kept."};
}

std::string updatedText(tolva::Date lastUpdate, tolva::Date now) {
    // Past times are negative: an update at 1000 seen at 4600 gives -3600, an hour ago.
    const auto ago = tolva::LocaleFormat::relativeTime(lastUpdate.secondsSince1970 - now.secondsSince1970,
                                                       tolva::Locale::localization());
    return tolva::localizedFormat("Updated %@", {ago});
}

}  // namespace sentora
