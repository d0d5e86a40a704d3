/*
 * Supplies the fixed facts and small look-ups behind each shield: where its lists are downloaded
 * from, its shipped list, its shown name, and the tests for other browsers. The download table is
 * built once, on first use, and indexed by the shield's position in the enumeration. Shipped names
 * go from the resource look-up through a UTF-8 check to the block-list parser, and a failure
 * before the parser gives an empty list. The browser tests work on constant tables alone.
 */
#include "shields/Shield.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "ResourceLocator.h"
#include "foundation/Localization.h"
#include "foundation/Unicode.h"
#include "json/JSONCoding.h"
#include "shields/BlocklistParser.h"

namespace tolva::Shields {
namespace {

// Where each publisher keeps its lists. Only the paths' shapes are fixed by the lists
// themselves; the hosts and repositories live here, in one place.
constexpr std::string_view dravikRawBase = "https://raw.githubusercontent.com/dravik/dns-blocklists/main/wildcard/";
constexpr std::string_view dravikHomepage = "https://github.com/dravik/dns-blocklists";
// Ends in a slash because `blocklistProject` appends the list name directly.
constexpr std::string_view blocklistProjectListSite = "https://blocklistproject.github.io/Lists/";
constexpr std::string_view blocklistProjectHomepage = "https://github.com/blocklistproject/Lists";

// The id also names the cached file, so changing a list name changes which cached file is used.
// The list "doh" gives the id "dravik-doh" and a path ending in "doh-onlydomains.txt".
ShieldSource dravik(std::string_view list, std::string name) {
    return {"dravik-" + std::string(list), std::move(name),
            std::string(dravikRawBase) + std::string(list) + "-onlydomains.txt", "GPL-3.0",
            std::string(dravikHomepage)};
}

// "drugs" gives the id "blp-drugs" and the file "drugs.txt"; the prefix keeps the id apart from
// another publisher's list of the same name.
ShieldSource blocklistProject(std::string_view list, std::string name) {
    return {"blp-" + std::string(list), std::move(name),
            std::string(blocklistProjectListSite) + std::string(list) + ".txt", "Unlicense",
            std::string(blocklistProjectHomepage)};
}

// One row per shield, in declared order, since `sources` indexes it by the enumeration's value.
// The array's size follows the number of cases, so a surplus row fails to compile, but a missing
// one would silently leave the last shield without sources.
const std::array<std::vector<ShieldSource>, allCases<Shield>().size()>& sourcesByShield() {
    static const std::array<std::vector<ShieldSource>, allCases<Shield>().size()> table{{
        {dravik("nsfw", "Dravik NSFW"),
         {"oisd-nsfw", "OISD NSFW", "https://nsfw.oisd.nl/domainswild", "GPL-3.0", "https://oisd.nl"}},
        {dravik("gambling.medium", "Dravik Gambling (medium)")},
        {blocklistProject("drugs", "Blocklist Project: Drugs")},
        {blocklistProject("fortnite", "Blocklist Project: Fortnite")},
        {dravik("pro", "Dravik Pro (ads and trackers)")},
        {dravik("tif.mini", "Dravik Threat Intelligence (mini)"),
         {"urlhaus", "URLhaus", "https://urlhaus.abuse.ch/downloads/hostfile/", "CC0-1.0", "https://urlhaus.abuse.ch"}},
        {{"quennel-social", "Quennel: Social media",
          "https://raw.githubusercontent.com/quennel/hosts/master/alternates/social-only/hosts", "MIT",
          "https://github.com/quennel/hosts"}},
    }};
    return table;
}

// Browsers that single-browser mode shuts out, by the identifier this system gives their code:
// the Debian package that installed them (the distribution's and the makers' own repositories),
// their Flatpak application id or their snap name. The system's own browser, Debian's Firefox
// ESR ("firefox-esr"), is the one that stays. Names are matched too: browsers are also
// mentioned in orders.
constexpr std::array<std::string_view, 47> otherBrowserBundleIDs{
    // packages
    "google-chrome-stable",
    "google-chrome-beta",
    "google-chrome-unstable",
    "chromium",
    "firefox",
    "firefox-beta",
    "firefox-devedition",
    "firefox-nightly",
    "microsoft-edge-stable",
    "microsoft-edge-beta",
    "microsoft-edge-dev",
    "brave-browser",
    "brave-browser-beta",
    "brave-browser-nightly",
    "opera-stable",
    "opera-beta",
    "opera-developer",
    "vivaldi-stable",
    "vivaldi-snapshot",
    "torbrowser-launcher",
    "yandex-browser-stable",
    "yandex-browser-beta",
    "librewolf",
    "epiphany-browser",
    "falkon",
    "konqueror",
    "qutebrowser",
    // Flatpak applications
    "com.google.Chrome",
    "com.google.ChromeDev",
    "org.chromium.Chromium",
    "io.github.ungoogled_software.ungoogled_chromium",
    "org.mozilla.firefox",
    "com.microsoft.Edge",
    "com.brave.Browser",
    "com.opera.Opera",
    "com.vivaldi.Vivaldi",
    "org.torproject.torbrowser-launcher",
    "ru.yandex.Browser",
    "app.zen_browser.zen",
    "io.gitlab.librewolf-community",
    "org.gnome.Epiphany",
    "org.kde.falkon",
    "org.kde.konqueror",
    "org.qutebrowser.qutebrowser",
    // snaps (chromium and firefox share their package's name)
    "brave",
    "opera",
    "vivaldi",
};
constexpr std::array<std::string_view, 15> otherBrowserNames{
    "chrome",  "google chrome", "chromium",    "firefox", "edge", "microsoft edge", "brave", "opera", "arc",
    "vivaldi", "tor",           "tor browser", "yandex",  "zen",  "orion",
};

std::optional<std::string> readFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    std::ostringstream contents;
    // An empty file inserts no characters, which marks only `contents` as failed, so the result is
    // an empty string; a file that cannot be opened gives nothing.
    contents << file.rdbuf();
    if (file.bad()) return std::nullopt;
    return std::move(contents).str();
}

}  // namespace

// Compares with each shield's own `ruleID` instead of taking the number out of the identifier, so
// the numbering is defined in one place.
std::optional<Shield> fromRuleID(const UUID& id) {
    for (const Shield shield : allCases<Shield>()) {
        if (ruleID(shield) == id) return shield;
    }
    return std::nullopt;
}

std::string displayName(Shield shield) {
    switch (shield) {
        case Shield::nsfw: return localized("NSFW Shield");
        case Shield::gambling: return localized("Gambling Shield");
        case Shield::drugs: return localized("Drugs Shield");
        case Shield::gaming: return localized("Gaming Shield");
        case Shield::adsTrackers: return localized("Ads & Trackers Shield");
        case Shield::malwareScams: return localized("Malware & Scams Shield");
        // Leaves the switch so that the function ends in a return on every path; without a default
        // label, compilers can warn when a new shield has no name here.
        case Shield::socialMedia: break;
    }
    return localized("Social Media Shield");
}

// There is no range check, so the value must be a declared shield. The reference points into a
// static table and callers may keep it.
const std::vector<ShieldSource>& sources(Shield shield) { return sourcesByShield()[static_cast<std::size_t>(shield)]; }

const ShieldSource& bypassGuardSource() {
    static const ShieldSource source = dravik("doh", "Dravik DoH resolvers (bypass guard)");
    return source;
}

std::optional<std::string_view> curatedListName(Shield shield) {
    if (shield == Shield::gaming) return "gaming-curated";
    return std::nullopt;
}

std::vector<std::string> curatedNames(Shield shield, const platform::ResourceLocator& resources) {
    const auto listName = curatedListName(shield);
    if (!listName) return {};
    const auto path = resources.resource(*listName, "txt");
    if (!path) return {};
    const auto text = readFile(*path);
    // Checked before parsing, so a damaged file yields no names rather than some of them.
    if (!text || !unicode::isValidUTF8(*text)) return {};
    return BlocklistParser::parse(*text);
}

std::vector<std::string> curatedNames(Shield shield) {
    return curatedNames(shield, platform::ResourceLocator::forModule("TolvaCore"));
}

bool isOtherBrowser(std::optional<std::string_view> bundleID) {
    if (!bundleID) return false;
    return std::ranges::any_of(otherBrowserBundleIDs, [&](std::string_view browser) {
        // The match must be followed by a dot or the end: "com.brave.Browser.helper" counts, while
        // "firefox-esr" begins with "firefox" but goes on with a hyphen, so it does not.
        return bundleID->starts_with(browser) &&
               (bundleID->size() == browser.size() || (*bundleID)[browser.size()] == '.');
    });
}

bool mentionsOtherBrowser(std::string_view text) {
    // The added spaces let a name match at either end of the text, yet only as a whole word:
    // "Block Chrome!" ends up holding " chrome ", while "store" does not match "tor".
    const std::string padded = " " + unicode::replacingNonLetters(unicode::lowercased(text), ' ') + " ";
    return std::ranges::any_of(otherBrowserNames, [&](std::string_view name) {
        return padded.find(" " + std::string(name) + " ") != std::string::npos;
    });
}

}  // namespace tolva::Shields

// A shield's JSON form is its raw value (settings store the enabled shields as such texts).
TOLVA_JSON_INSTANTIATE(tolva::Shield);
TOLVA_JSON_INSTANTIATE(std::vector<tolva::Shield>);
