#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "capture/CaptureSession.h"

// The two ways the camera and microphone log acts on a capture through the system: opening the
// desktop's privacy settings for the device, and resetting one app's permission to use it.
namespace tolva::CaptureActions {

// The command that opens the desktop settings' privacy page of `device`.
std::vector<std::string> privacySettingsCommand(CaptureDevice device);

// The arguments of the permission-reset tool: "reset", the service ("Camera", "Microphone") and
// the bundle identifier. Nothing unless the identifier is a dotted name of ASCII letters, digits,
// ".", "-" and "_" that does not start with "-", so it can never be read as an option.
std::optional<std::vector<std::string>> resetPermissionArguments(CaptureDevice device,
                                                                 const std::optional<std::string>& bundleID);

struct ResetUnavailable {
    std::string message;  // in the user's language
};

// Resetting one app's permission. This system grants cameras and microphones to the user's
// session, not to single apps, so there is nothing to reset: the result always says so.
std::expected<void, ResetUnavailable> resetPermission(CaptureDevice device, const std::optional<std::string>& bundleID);

}  // namespace tolva::CaptureActions
