/*
 * Turns an app's identity into a name a user can read. The display name is tried against a table
 * of known services, then taken apart as a reverse domain name, then labelled as a system service
 * by its path; if none applies it is shown as it is. The first match wins, so the order of these
 * steps decides the result.
 */
#include "naming/FriendlyAppName.h"

#include <array>
#include <unordered_map>
#include <utility>

#include "foundation/Localization.h"
#include "foundation/Text.h"
#include "foundation/Unicode.h"

namespace tolva::FriendlyAppName {
namespace {

struct DaemonName {
    std::string_view displayName;
    std::string_view plainName;
    bool localizable;
};

// Well-known services of this system, by display name. Brand names stay as they are; the rest
// are looked up in the string table.
constexpr std::array<DaemonName, 16> daemonNames = {{
    {"systemd-resolved", "Name lookups (system)", true},
    {"dnsmasq", "Name lookups (system)", true},
    {"avahi-daemon", "Local network discovery (system)", true},
    {"WebKitNetworkProcess", "Web pages (GNOME Web and apps)", true},
    {"gvfsd-http", "Background downloads (system)", true},
    {"packagekitd", "Software updates", true},
    {"gnome-software", "GNOME Software", false},
    {"snapd", "Snap packages (system)", true},
    {"fwupd", "Firmware updates (system)", true},
    {"systemd-timesyncd", "Clock sync (system)", true},
    {"chronyd", "Clock sync (system)", true},
    {"ntpd", "Clock sync (system)", true},
    {"NetworkManager", "Network connections (system)", true},
    {"geoclue", "Location services (system)", true},
    {"cups-browsed", "Printer discovery (system)", true},
    {"goa-daemon", "Online accounts (system)", true},
}};

// Built once, in the language of the first call.
const std::unordered_map<std::string_view, std::string>& daemonTable() {
    // The keys are views of string literals in daemonNames, so they stay valid as long as the
    // table does.
    static const auto table = [] {
        std::unordered_map<std::string_view, std::string> names;
        for (const auto& daemon : daemonNames) {
            names.emplace(daemon.displayName,
                          daemon.localizable ? localized(daemon.plainName) : std::string(daemon.plainName));
        }
        return names;
    }();
    return table;
}

constexpr std::string_view reverseDomainRoots[] = {"com", "org", "net", "io", "dev", "app", "co",
                                                   "de",  "fr",  "uk",  "me", "ch",  "eu",  "us"};

// Where the system keeps the programs of its own services.
constexpr std::string_view systemPathPrefixes[] = {"/usr/libexec/", "/usr/sbin/", "/sbin/", "/usr/lib/systemd/",
                                                   "/lib/systemd/"};

bool isUppercaseLetter(char32_t c) { return unicode::isLetter(c) && unicode::isUppercase(c); }
bool isLowercaseLetter(char32_t c) { return unicode::isLetter(c) && unicode::isLowercase(c); }

// Changes the first character and nothing else: "helper" becomes "Helper", while a word starting
// with a digit or an uppercase letter is returned as it came. The character is cut off by its byte
// length, which may be more than one.
std::string capitalizingLowercaseStart(const std::string& word) {
    const auto first = unicode::firstCodePoint(word);
    if (!first || !isLowercaseLetter(*first)) return word;
    const std::string_view firstCharacter = unicode::characters(word).front();
    return unicode::uppercased(firstCharacter) + word.substr(firstCharacter.size());
}

}  // namespace

std::string name(const AppIdentity& app) {
    if (!app.signingID && app.path == AppIdentity::unknown.path) return localized("Unknown app");
    std::string display = app.displayName();
    // Removed before the look-ups, or the suffix would count as a label: "com.example.fetch.xpc"
    // gives "Fetch", not "Fetch Xpc".
    if (display.ends_with(".xpc")) display.resize(display.size() - 4);

    const auto& table = daemonTable();
    if (const auto known = table.find(display); known != table.end()) return known->second;
    if (auto words = reverseDomainName(display)) return std::move(*words);
    // Programs inside an application bundle keep their own name, as do platform programs outside
    // the listed folders. One under "/usr/libexec/" named "foo" becomes "System service (foo)".
    if (app.isPlatformBinary && app.path.find(".app/") == std::string::npos) {
        for (const std::string_view prefix : systemPathPrefixes) {
            if (app.path.starts_with(prefix)) return localizedFormat("System service (%@)", {display});
        }
    }
    return display;
}

std::string name(const std::optional<AppIdentity>& app) { return app ? name(*app) : localized("Any app"); }

// Drops the first two labels and splits the others into words: "com.example.DataSync-helper" gives
// "Data Sync Helper". Names with fewer than three labels or an unlisted first label give nothing,
// so name() goes on to its next step.
std::optional<std::string> reverseDomainName(std::string_view name) {
    const auto labels = text::splitDroppingEmpty(name, ".");
    if (labels.size() < 3 || std::ranges::find(reverseDomainRoots, labels.front()) == std::end(reverseDomainRoots)) {
        return std::nullopt;
    }
    std::vector<std::string> words;
    for (std::size_t i = 2; i < labels.size(); ++i) {
        for (const auto& piece : text::splitDroppingEmpty(labels[i], "-_ ")) {
            for (auto& word : camelCaseWords(piece)) words.push_back(capitalizingLowercaseStart(word));
        }
    }
    // Reached when the remaining labels consist of separators alone, as in "com.example.--".
    if (words.empty()) return std::nullopt;
    return text::joined(words, " ");
}

// Splits before an uppercase letter that starts a new word and keeps runs of capitals together:
// "HTTPServer2Go" gives "HTTP", "Server2" and "Go".
std::vector<std::string> camelCaseWords(std::string_view word) {
    std::vector<std::string> words;
    std::string current;
    const auto characters = unicode::characters(word);
    std::optional<char32_t> previous;
    for (std::size_t i = 0; i < characters.size(); ++i) {
        const auto character = unicode::firstCodePoint(characters[i]);
        if (i > 0 && character && isUppercaseLetter(*character) && previous) {
            const auto next = i + 1 < characters.size() ? unicode::firstCodePoint(characters[i + 1]) : std::nullopt;
            // After a lowercase letter or a digit, a capital starts a word. Within a run of
            // capitals it does so only if a lowercase letter follows, so the "S" of "HTTPServer"
            // splits and the "D" of "ID" does not.
            const bool wordEnds = isLowercaseLetter(*previous) || unicode::isNumeric(*previous) ||
                                  (isUppercaseLetter(*previous) && next && isLowercaseLetter(*next));
            if (wordEnds && !current.empty()) words.push_back(std::exchange(current, {}));
        }
        current.append(characters[i]);
        previous = character;
    }
    // No capital follows the last word to close it, so it is added here.
    if (!current.empty()) words.push_back(std::move(current));
    return words;
}

}  // namespace tolva::FriendlyAppName
