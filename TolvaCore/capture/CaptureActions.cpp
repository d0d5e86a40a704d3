/*
 * Builds the argument lists for opening the privacy settings and for resetting one app's
 * permission, and answers the reset request itself with a localized refusal. Nothing is run here:
 * callers get plain lists of words.
 */
#include "capture/CaptureActions.h"

#include <algorithm>

#include "foundation/Localization.h"

namespace tolva::CaptureActions {
namespace {

// The ranges are spelled out so that the answer does not depend on the locale.
bool isIdentifierCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
           c == '_';
}

}  // namespace

std::vector<std::string> privacySettingsCommand(CaptureDevice device) {
    return {"gnome-control-center", device == CaptureDevice::camera ? "camera" : "microphone"};
}

std::optional<std::vector<std::string>> resetPermissionArguments(CaptureDevice device,
                                                                 const std::optional<std::string>& bundleID) {
    if (!bundleID || bundleID->empty()) return std::nullopt;
    const std::string_view id = *bundleID;
    // The leading "-" needs its own test because "-" is an allowed character: "org.my-app" passes,
    // "-org.app" and "app" do not.
    if (id.starts_with('-') || !id.contains('.') || !std::ranges::all_of(id, isIdentifierCharacter)) {
        return std::nullopt;
    }
    return std::vector<std::string>{"reset", device == CaptureDevice::camera ? "Camera" : "Microphone",
                                    std::string(id)};
}

std::expected<void, ResetUnavailable> resetPermission(CaptureDevice device, const std::optional<std::string>&) {
    return std::unexpected(ResetUnavailable{
        device == CaptureDevice::camera
            ? localized("This system does not keep camera permission per app, so there is nothing to reset.")
            : localized("This system does not keep microphone permission per app, so there is nothing to reset.")});
}

}  // namespace tolva::CaptureActions
