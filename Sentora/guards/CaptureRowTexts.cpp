/*
 * Builds the sentences for one capture session: its log row, its menu, the confirmations and the
 * outcomes. The functions keep no state and leave the session unchanged. Whether the session has
 * an end decides between the live and the finished wording, and the device picks the noun. The row
 * names the app through `appText`, which can say that it was guessed or not identified, while
 * menu, confirmations and outcomes use the plain name.
 */
#include "guards/CaptureRowTexts.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "foundation/ByteCount.h"
#include "foundation/Localization.h"
#include "geo/CountryFlag.h"
#include "locale/LocaleFormat.h"

namespace sentora::CaptureRowTexts {
namespace {

using tolva::localized;
using tolva::localizedFormat;

// Destinations past this many are counted in the line but not named.
constexpr std::size_t labelsShown = 4;

// Empty when no app was identified; `appText` has a phrase for that case.
std::string nameOf(const tolva::CaptureSession& session) { return session.user ? session.user->name : std::string(); }

bool isCamera(const tolva::CaptureSession& session) { return session.device == tolva::CaptureDevice::camera; }

// Byte counts beyond the signed range are shown as its largest value, as the file sizes are.
std::string bytesText(std::uint64_t bytes) {
    // Naming the type lets `std::min` compare an unsigned count with a signed maximum: 2^63 comes
    // out as 2^63 - 1.
    return tolva::fileSizeText(std::min<std::uint64_t>(bytes, std::numeric_limits<std::int64_t>::max()));
}

}  // namespace

std::string appText(const tolva::CaptureSession& session) {
    // The missing user is handled first because both later branches read the name.
    if (!session.user) return localized("an app Vigila couldn't identify");
    // Camera user guessed from the microphone or the frontmost app.
    if (session.attribution == tolva::CaptureAttribution::likely)
        return localizedFormat("probably %@", {nameOf(session)});
    return session.user->name;
}

std::string headline(const tolva::CaptureSession& session) {
    const auto app = appText(session);
    // The whole phrase is picked for device and state and then looked up, not joined from pieces,
    // so each of the four can have its own word order in a translation.
    if (!session.end) return localizedFormat(isCamera(session) ? "Camera on: %@" : "Microphone on: %@", {app});
    return localizedFormat(isCamera(session) ? "Camera: %@" : "Microphone: %@", {app});
}

std::string detailLine(const tolva::CaptureSession& session, tolva::Date now, std::string_view timeZone,
                       const tolva::Locale& locale) {
    const auto length = tolva::LocaleFormat::duration(session.elapsed(now), locale);
    // These are the app's network bytes during the session, which `CaptureWatch` measures against
    // a baseline, not the size of anything recorded.
    const auto sent = bytesText(session.bytes.out);
    const auto received = bytesText(session.bytes.in);
    // A live row leaves out the start, so `timeZone` matters only for an ended session.
    if (!session.end) return localizedFormat("For %@. Meanwhile it sent %@ and received %@.", {length, sent, received});
    const auto started = tolva::LocaleFormat::dateAndTime(session.start.secondsSince1970, timeZone, locale);
    return localizedFormat("%@, for %@. It sent %@ and received %@ meanwhile.", {started, length, sent, received});
}

std::string destinationLabel(const tolva::CaptureDestination& destination, const tolva::Locale& locale) {
    std::string label = destination.company.value_or(destination.name);
    // Without a country name the label is the company or host alone: "Example Ltd, Germany"
    // becomes "Example Ltd".
    if (auto country = tolva::CountryFlag::name(destination.country, locale)) label += ", " + *country;
    return label;
}

std::string destinationsLine(const tolva::CaptureSession& session, const tolva::Locale& locale) {
    const auto& all = session.destinations;
    // Without this the line would read "To" with nothing after it.
    if (all.empty()) return {};
    std::string joined;
    // The session's own order is kept. `CaptureWatch` ranks destinations by traffic, so the ones
    // named are the busiest.
    for (std::size_t i = 0; i < std::min(all.size(), labelsShown); ++i) {
        if (i > 0) joined += " · ";
        joined += destinationLabel(all[i], locale);
    }
    if (all.size() > labelsShown) {
        // Six destinations give four labels "and 2 more", while exactly four take the plain form
        // below. `CaptureWatch` stores at most 20 for a session it measures, so the count it leads
        // to here is at most 16. The cast matches %lld.
        return localizedFormat("To %@ and %lld more", {joined, static_cast<long long>(all.size() - labelsShown)});
    }
    return localizedFormat("To %@", {joined});
}

std::string deviceWord(tolva::CaptureDevice device) {
    // In lower case because `revoked` sets this word in the middle of a sentence.
    return localized(device == tolva::CaptureDevice::camera ? "camera" : "microphone");
}

std::string revokeItem(tolva::CaptureDevice device) {
    return localized(device == tolva::CaptureDevice::camera ? "Remove camera access…" : "Remove microphone access…");
}

std::string quitItem(const tolva::CaptureSession& session) { return localizedFormat("Quit %@…", {nameOf(session)}); }

std::string menuHelp(const tolva::CaptureSession& session) {
    return localizedFormat("Take %@'s camera or microphone access away, quit it, or cut its internet",
                           {nameOf(session)});
}

std::string confirmTitle(CaptureStopAction action, const tolva::CaptureSession& session) {
    const auto name = nameOf(session);
    // There is no default label, so a compiler can warn when a new action lacks its case. The
    // return after the switch is reached only by a value outside the enum.
    switch (action) {
        case CaptureStopAction::revoke:
            return localizedFormat(isCamera(session) ? "Remove %@'s camera access?" : "Remove %@'s microphone access?",
                                   {name});
        case CaptureStopAction::quit: return localizedFormat("Quit %@?", {name});
        case CaptureStopAction::block: return localizedFormat("Block %@'s internet?", {name});
    }
    return {};
}

std::string confirmMessage(CaptureStopAction action, const tolva::CaptureSession& session) {
    const auto name = nameOf(session);
    switch (action) {
        case CaptureStopAction::revoke:
            // Removing the stored answer affects the next request only, so the text must say that
            // a running call goes on.
            return localizedFormat(
                "The desktop will forget that you allowed %@. The next time it wants it, the desktop "
                "asks again and you can say Deny. A call already in progress keeps going until you "
                "quit the app.",
                {name});
        case CaptureStopAction::quit:
            return localizedFormat(
                "%@ will close, which stops the camera and microphone right away. You'll leave any call it's in.",
                {name});
        case CaptureStopAction::block:
            // The sentence names the app twice and each placeholder takes its own entry, so the
            // name is passed twice.
            return localizedFormat(
                "Vigila adds a rule that stops %@ from reaching the internet, so nothing it records "
                "can leave this computer. Calls and messages in %@ stop working until you remove the "
                "rule in Rules.",
                {name, name});
    }
    return {};
}

std::string confirmButtonTitle(CaptureStopAction action) {
    switch (action) {
        case CaptureStopAction::revoke: return localized("Remove Access");
        case CaptureStopAction::quit: return localized("Quit");
        case CaptureStopAction::block: return localized("Block");
    }
    return {};
}

std::string revoked(const tolva::CaptureSession& session) {
    // The entries follow the order of the placeholders: first the app, then the device.
    return localizedFormat(
        "Done. The next time %@ wants the %@, the desktop will ask you again: choose Deny. If "
        "it's using it right now, quit it to stop.",
        {nameOf(session), deviceWord(session.device)});
}

std::string nothingToBlock(const tolva::CaptureSession& session) {
    return localizedFormat("Vigila hasn't seen %@ on the network yet, so there's nothing to block.", {nameOf(session)});
}

std::string blocked(const tolva::CaptureSession& session) {
    return localizedFormat("%@ can't reach the internet any more. Undo it any time in Rules.", {nameOf(session)});
}

std::string blockFailed(const tolva::CaptureSession& session, std::string_view reason) {
    // `reason` is put after the colon as it stands, so it must already be text for the user.
    return localizedFormat("Vigila couldn't block %@'s internet: %@", {nameOf(session), reason});
}

}  // namespace sentora::CaptureRowTexts
