#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "capture/CaptureSession.h"
#include "identity/AppIdentity.h"

// Whether the app that uses a camera or microphone is the app seen in network traffic. All
// comparisons are exact and case-sensitive.
namespace tolva::CaptureMatcher {

// The outermost ".app" bundle holding `path`, or the path itself when it ends in ".app".
std::optional<std::string> appBundlePath(std::string_view path);

// The same team (not a publisher's shared by all its apps), else the same bundle folder, else
// bundle and signing identifiers that are equal or extend one another by a "." and more, else
// the same program file outside any bundle. A test that lacks a value fails and the next is tried.
bool isSameApp(const CaptureUser& user, const AppIdentity& identity);

// The identities that are the same app as `user`, the first of each app key, in input order.
std::vector<AppIdentity> match(const CaptureUser& user, std::span<const AppIdentity> identities);

}  // namespace tolva::CaptureMatcher
