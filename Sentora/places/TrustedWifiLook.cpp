/*
 * Turns the state of the Wi-Fi check into what the user sees: tones, icon, texts and, where
 * something can be done, a button with its action. `look` chooses by the kind of status and, for a
 * warning, takes title and detail from the two functions before it, which choose by the warning's
 * tag. Nothing is stored, so the same status in the same language gives the same look. In each
 * switch one case breaks out to the return after it, which also catches a value without a case.
 */
#include "places/TrustedWifiLook.h"

#include "foundation/Localization.h"
#include "foundation/Unicode.h"

namespace sentora::TrustedWifiLook {
namespace {

using Tag = tolva::WiFiWarning::Kind::Tag;

// For a security level named in the middle of a sentence, where the capitals of a title would look
// wrong.
std::string lowerTitle(tolva::WiFiSecurityLevel level) { return tolva::unicode::lowercased(tolva::title(level)); }

}  // namespace

std::string warningTitle(const tolva::WiFiWarning& warning) {
    switch (warning.kind.tag()) {
        case Tag::securityDowngrade:
            return tolva::localizedFormat("\u201C%@\u201D looks weaker than usual", {warning.ssid});
        case Tag::newAccessPoint:
            return tolva::localizedFormat("\u201C%@\u201D has a new access point", {warning.ssid});
        // Leaves the switch for the return below, so the function has a result on every path. A
        // new tag without its own case would also be described as two devices answering to one
        // name.
        case Tag::duplicateBroadcast: break;
    }
    return tolva::localizedFormat("Two devices answer to \u201C%@\u201D", {warning.ssid});
}

std::string warningDetail(const tolva::WiFiWarning& warning) {
    switch (warning.kind.tag()) {
        case Tag::securityDowngrade: {
            // The earlier level may not be known; the sentence then says "stronger security" in
            // its place.
            const auto previous = warning.previousSecurity ? tolva::title(*warning.previousSecurity)
                                                           : tolva::localized("stronger security");
            return tolva::localizedFormat(
                "It was %@ before; now it's %@. This can be how a fake network gets you to join it instead \u2014 "
                "check with whoever runs it before continuing.",
                {previous, lowerTitle(warning.currentSecurity)});
        }
        case Tag::newAccessPoint:
            return tolva::localized("Probably just a replaced or added router. Confirm and Vigila will remember it.");
        case Tag::duplicateBroadcast: break;
    }
    // Requires that the warning's value really holds a `DuplicateBroadcast`, since `std::get`
    // throws when a variant holds another type. A new tag therefore needs its own return in the
    // switch above, or it would end up here.
    const auto strongest = std::get<tolva::WiFiWarning::Kind::DuplicateBroadcast>(warning.kind.value()).otherSecurity;
    return tolva::localizedFormat("One is %@, the other weaker, right now. A real network doesn't normally do that.",
                                  {lowerTitle(strongest)});
}

Look look(const WifiTrustStatus& status) {
    const std::string different = tolva::localized("This Wi-Fi network looks different from what Vigila remembers");
    // A field that a case does not name keeps its default from `Look`, which is how the states
    // without a button leave it out. Named fields must follow the order of their declaration in
    // `Look`, or the code does not compile.
    switch (status.kind()) {
        case WifiTrustStatus::Kind::ok: {
            const auto& ssid = std::get<WifiTrustStatus::Ok>(status.value()).ssid;
            return {.chip = Tone::green,
                    .help = tolva::localizedFormat("\u201C%@\u201D looks like the network you trust", {ssid}),
                    .icon = "checkmark.shield",
                    .circle = Tone::green,
                    .title = tolva::localizedFormat("\u201C%@\u201D looks right", {ssid}),
                    .line = tolva::localized("Its access point and security match what Vigila has seen before.")};
        }
        case WifiTrustStatus::Kind::warning: {
            const auto& warning = std::get<WifiTrustStatus::Warning>(status.value()).warning;
            // One flag sets the tone of the whole warning. A new access point, often just a
            // replaced router, gets amber, the plain Wi-Fi icon and "OK". A downgrade or a
            // duplicate broadcast gets red, the exclamation mark and "This is fine". The button's
            // action is `trust` either way.
            const bool fresh = warning.kind.tag() == Tag::newAccessPoint;
            return {.chip = fresh ? Tone::amber : Tone::red,
                    .help = different,
                    .icon = fresh ? "wifi" : "wifi.exclamationmark",
                    .circle = fresh ? Tone::amber : Tone::red,
                    .title = warningTitle(warning),
                    .line = warningDetail(warning),
                    .button = fresh ? tolva::localized("OK") : tolva::localized("This is fine"),
                    .action = Action::trust};
        }
        // The check is switched off, so the button offers to turn it on and is marked as primary,
        // unlike the one that accepts a warning.
        case WifiTrustStatus::Kind::disabled:
            return {.chip = Tone::grey,
                    .help = tolva::localized("Off \u2014 turn it on in Settings \u203A Places"),
                    .icon = "wifi.slash",
                    .circle = Tone::grey,
                    .title = tolva::localized("Off"),
                    .line = tolva::localized("Turn it on to have Vigila watch for a fake Wi-Fi network."),
                    .button = tolva::localized("Turn on"),
                    .action = Action::turnOn,
                    .primary = true};
        // The only state whose two tones differ: the chip stays grey, as when the check is off,
        // while the circle turns amber. Its button looks again and changes no setting.
        case WifiTrustStatus::Kind::needsLocation:
            return {.chip = Tone::grey,
                    .help = tolva::localized("Needs NetworkManager to check your Wi-Fi"),
                    .icon = "location.slash",
                    .circle = Tone::amber,
                    .title = tolva::localized("NetworkManager isn't answering"),
                    .line = tolva::localized(
                        "This computer shares a Wi-Fi network's address and security type through NetworkManager, "
                        "its network service. Vigila only uses them for this and for switching places by Wi-Fi."),
                    .button = tolva::localized("Check Again"),
                    .action = Action::lookAgain,
                    .primary = true};
        // Handled by the return below, which has no button: joining a network happens outside this
        // view.
        case WifiTrustStatus::Kind::noNetwork: break;
    }
    return {.chip = Tone::grey,
            .help = tolva::localized("Not connected to Wi-Fi"),
            .icon = "wifi.slash",
            .circle = Tone::grey,
            .title = tolva::localized("Not connected"),
            .line = tolva::localized("Join a Wi-Fi network to see its status here.")};
}

}  // namespace sentora::TrustedWifiLook
