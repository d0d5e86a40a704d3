/*
 * Finds the installed version of each given app by reading what its packaging left on disk:
 * metadata files for Flatpak and snap apps, the dpkg status file for the rest. The find method
 * picks the route by team identifier; the Flatpak and snap helpers check a name before they build
 * a path from it. Versions from dpkg are cut down to their upstream part. A look-up that fails
 * along its route gives an empty result, not an error.
 */
#include "intel/InstalledApps.h"

#include <array>
#include <fstream>
#include <iterator>
#include <unordered_map>

#include "ControlFile.h"
#include "DpkgDatabase.h"
#include "foundation/Text.h"

namespace sentora {
namespace {

constexpr std::string_view flatpakTeam = "flatpak";
constexpr std::string_view snapTeam = "snap";
// Metadata files are small; anything larger is not one.
constexpr std::size_t maxMetadataBytes = 1u << 20;

std::optional<std::string> readSmallFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    // One byte more than the limit is asked for, so that a file of exactly 1 MiB passes and a
    // longer one shows itself without being read whole.
    std::string text(maxMetadataBytes + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    if (text.size() > maxMetadataBytes) return std::nullopt;
    return text;
}

// A name that may stand as one path component: no folder can be reached through it.
bool isPlainName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

// Drops the architecture: "libc6:amd64" becomes "libc6". Without a colon the whole name stays.
std::string_view packageName(std::string_view owner) { return owner.substr(0, owner.find(':')); }

// Installed packages by name, with their versions.
std::unordered_map<std::string, std::string> installedVersions(const std::filesystem::path& status) {
    std::unordered_map<std::string, std::string> versions;
    constexpr std::array<std::string_view, 3> fields = {"Package", "Status", "Version"};
    tolva::platform::readControlFile(status, fields, [&](std::span<const std::string> values) {
        // The leading space matters: "install ok installed" passes, "install ok not-installed" and
        // "deinstall ok config-files" do not. A package listed twice keeps its last version.
        if (!values[0].empty() && values[1].ends_with(" installed")) versions[values[0]] = values[2];
    });
    return versions;
}

}  // namespace

// Strips the epoch up to the first colon, the revision from the last dash, then the packaging
// marks: "1:2.4.1+dfsg-3" becomes "2.4.1+dfsg-3", "2.4.1+dfsg" and at last "2.4.1". Cutting at the
// last dash keeps earlier ones, so "1.0-rc1-2" gives "1.0-rc1".
std::string upstreamVersion(std::string_view debianVersion) {
    std::string_view version = debianVersion;
    if (const auto colon = version.find(':'); colon != std::string_view::npos) version.remove_prefix(colon + 1);
    if (const auto dash = version.rfind('-'); dash != std::string_view::npos) version = version.substr(0, dash);
    for (const std::string_view mark : {"+dfsg", "~deb"}) {
        if (const auto at = version.find(mark); at != std::string_view::npos) version = version.substr(0, at);
    }
    return std::string(version);
}

SystemInstalledApps::SystemInstalledApps(std::shared_ptr<tolva::platform::DpkgDatabase> packages, Locations locations)
    : packages_(std::move(packages)), locations_(std::move(locations)) {}

SystemInstalledApps::SystemInstalledApps()
    : SystemInstalledApps(std::make_shared<tolva::platform::DpkgDatabase>(), Locations{}) {}

std::vector<std::optional<InstalledApp>> SystemInstalledApps::find(std::span<const tolva::AppIdentity> apps) {
    std::optional<std::unordered_map<std::string, std::string>> versions;  // read once, when needed
    std::vector<std::optional<InstalledApp>> found;
    found.reserve(apps.size());
    // Each turn pushes exactly one element, empty when nothing is found, so the results line up
    // with apps by index.
    for (const auto& app : apps) {
        if (app.teamID == flatpakTeam && app.signingID) {
            found.push_back(flatpak(*app.signingID));
            continue;
        }
        if (app.teamID == snapTeam && app.signingID) {
            found.push_back(snap(*app.signingID));
            continue;
        }
        const auto owners = packages_->owners(app.path);
        if (owners.empty()) {
            found.emplace_back();
            continue;
        }
        // Parsed for the first app that gets this far and then shared by the others; if none does,
        // the status file is not opened.
        if (!versions) versions = installedVersions(locations_.dpkgStatus);
        const std::string name(packageName(owners.front()));
        const auto version = versions->find(name);
        if (version == versions->end()) {
            found.emplace_back();
            continue;
        }
        found.push_back(InstalledApp{.id = name, .version = upstreamVersion(version->second)});
    }
    return found;
}

std::optional<std::string> SystemInstalledApps::metainfoVersion(std::string_view xml) {
    // The first "<release" tag, not the "<releases>" around it.
    auto release = xml.find("<release");
    // The character eight places on is the one after the tag's name. Only a blank there means a
    // release tag with attributes; an "s" or a closing bracket sends the search on.
    while (release != std::string_view::npos && release + 8 < xml.size() && xml[release + 8] != ' ' &&
           xml[release + 8] != '\t' && xml[release + 8] != '\n' && xml[release + 8] != '\r') {
        release = xml.find("<release", release + 8);
    }
    if (release == std::string_view::npos) return std::nullopt;
    const auto end = xml.find('>', release);
    const auto tag = xml.substr(release, end == std::string_view::npos ? std::string_view::npos : end - release);
    for (const char quote : {'"', '\''}) {
        const std::string key = std::string("version=") + quote;
        const auto at = tag.find(key);
        if (at == std::string_view::npos) continue;
        const auto start = at + key.size();
        const auto close = tag.find(quote, start);
        // An empty or unclosed value ends the search; the other kind of quote is not tried.
        if (close == std::string_view::npos || close == start) return std::nullopt;
        return std::string(tag.substr(start, close - start));
    }
    return std::nullopt;
}

std::optional<std::string> SystemInstalledApps::snapVersion(std::string_view yaml) {
    std::optional<std::string> version;
    tolva::text::forEachNonEmptyLine(yaml, [&](std::string_view line) {
        // The first line with a value wins: version: '2.63' gives 2.63, the quotes being removed
        // only as a matching pair. An empty value leaves the search open for a later line.
        if (version || !line.starts_with("version:")) return;
        auto value = tolva::text::trimmingSpacesAndTabs(line.substr(8));
        if (value.size() >= 2 && (value.front() == '\'' || value.front() == '"') && value.back() == value.front()) {
            value = value.substr(1, value.size() - 2);
        }
        if (!value.empty()) version = std::string(value);
    });
    return version;
}

std::optional<InstalledApp> SystemInstalledApps::flatpak(const std::string& id) const {
    if (!isPlainName(id)) return std::nullopt;
    const auto share = locations_.flatpakApps / id / "current" / "active" / "files" / "share";
    // Tried in turn: a missing or oversized file, or one that yields no version, moves on to the
    // next.
    for (const auto& file : {share / "metainfo" / (id + ".metainfo.xml"), share / "appdata" / (id + ".appdata.xml")}) {
        const auto xml = readSmallFile(file);
        if (!xml) continue;
        if (auto version = metainfoVersion(*xml)) return InstalledApp{.id = id, .version = std::move(*version)};
    }
    return std::nullopt;
}

std::optional<InstalledApp> SystemInstalledApps::snap(const std::string& name) const {
    if (!isPlainName(name)) return std::nullopt;
    const auto yaml = readSmallFile(locations_.snaps / name / "current" / "meta" / "snap.yaml");
    if (!yaml) return std::nullopt;
    auto version = snapVersion(*yaml);
    if (!version) return std::nullopt;
    return InstalledApp{.id = name, .version = std::move(*version)};
}

}  // namespace sentora
