#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "identity/AppIdentity.h"

// The plain name under which an app is shown: known system processes by what they do,
// reverse-domain identifiers read as words, anonymous system services marked as such.
namespace tolva::FriendlyAppName {

// "Unknown app" for a process nobody could identify; else the display name without ".xpc", as
// the table of well-known system processes words it, else read as a reverse-domain name
// ("org.gnome.Nautilus" gives "Nautilus"), else "System service (name)" for platform code in the
// system's service folders, else the display name itself.
std::string name(const AppIdentity& app);
// "Any app" for a rule that names no app.
std::string name(const std::optional<AppIdentity>& app);
inline std::string anyApp(const std::optional<AppIdentity>& app) { return name(app); }

// The words after the root and the vendor of a reverse-domain identifier, split at "-", "_" and
// camel case, each starting with a capital ("com.vendor.my_tool-agent" gives "My Tool Agent");
// nothing for fewer than three labels or a first label that is no known root.
std::optional<std::string> reverseDomainName(std::string_view name);

// A word split where its case changes: "SafeBrowsing" gives Safe, Browsing; "HTTPServer" gives
// HTTP, Server; "Mac2Go" gives Mac2, Go; "iCloud" gives i, Cloud.
std::vector<std::string> camelCaseWords(std::string_view word);

}  // namespace tolva::FriendlyAppName
