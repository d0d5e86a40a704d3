#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "Code.h"

namespace tolva::platform {

// The publishers this system names besides developer teams: packaged code that is not the
// distribution's own, Flatpak apps and snaps.
namespace PublisherTeam {
inline constexpr std::string_view package = "package";
inline constexpr std::string_view flatpak = "flatpak";
inline constexpr std::string_view snap = "snap";
inline constexpr std::string_view all[] = {package, flatpak, snap};
}  // namespace PublisherTeam

// What code says about where it comes from.
struct SigningInformation {
    // The package that installed it, the Flatpak application id or the snap's name.
    std::optional<std::string> identifier;
    // The publisher of sandboxed apps ("flatpak", "snap"); none for the distribution's packages.
    std::optional<std::string> teamIdentifier;
    // It claims to be the distribution's own code: a package's file at a system path.
    bool isPlatform = false;

    friend bool operator==(const SigningInformation&, const SigningInformation&) = default;
};

// What code must prove before its claims are believed: that it is the distribution's own code
// named `identifier` (the platform requirement, no team), or the app `identifier` of the
// publisher `teamIdentifier` (the developer requirement).
struct CodeRequirement {
    std::string identifier;
    std::optional<std::string> teamIdentifier;

    static CodeRequirement platform(std::string identifier) { return {std::move(identifier), std::nullopt}; }
    static CodeRequirement developer(std::string identifier, std::string teamIdentifier) {
        return {std::move(identifier), std::move(teamIdentifier)};
    }
    friend auto operator<=>(const CodeRequirement&, const CodeRequirement&) = default;
};

// Where code comes from and whether it is what it claims. Safe to call from many threads.
class CodeSigning {
public:
    virtual ~CodeSigning() = default;

    // The code of an executable file by its path; nothing when it cannot be opened.
    virtual std::optional<Code> staticCode(const std::string& path) = 0;
    virtual SigningInformation signingInformation(const Code& code) = 0;
    // Whether the code's bytes (the running ones, for a process) meet the requirement.
    virtual bool satisfies(const Code& code, const CodeRequirement& requirement) = 0;
    // Reads ahead, in the background, what answering will need, and keeps it current.
    virtual void prepare() {}
};

}  // namespace tolva::platform
