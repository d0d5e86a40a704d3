#pragma once

#include <atomic>
#include <cerrno>
#include <map>
#include <mutex>
#include <set>
#include <string>

#include "CodeSigning.h"
#include "ProcessCode.h"
#include "Volumes.h"

// Stand-ins for the system that an identity resolver asks, answering from tables a test fills.
namespace tolva::testing {

// Processes by (pid, version): those whose code can be inspected, and those whose path alone
// can be read. Everything else has exited.
class FakeProcessCode final : public platform::ProcessCode {
public:
    struct Process {
        std::string path;
        std::optional<platform::SandboxClaim> sandbox;
    };
    using Key = std::pair<std::int32_t, std::int32_t>;

    std::map<Key, Process> inspectable;
    std::map<Key, std::string> pathOnly;
    int refusal = ESRCH;
    mutable std::atomic<int> guestLookups{0};

    std::expected<platform::Code, int> guestCode(std::int32_t pid, std::int32_t version) const override {
        ++guestLookups;
        const auto found = inspectable.find({pid, version});
        if (found == inspectable.end()) return std::unexpected(refusal);
        platform::Code code;
        code.path = found->second.path;
        code.sandbox = found->second.sandbox;
        return code;
    }
    std::optional<std::string> executablePath(std::int32_t pid, std::int32_t version) const override {
        if (const auto found = pathOnly.find({pid, version}); found != pathOnly.end()) return found->second;
        if (const auto found = inspectable.find({pid, version}); found != inspectable.end()) return found->second.path;
        return std::nullopt;
    }
    // Each path stands for a file of its own.
    std::optional<platform::FileIdentity> executableIdentity(std::int32_t pid, std::int32_t version) const override {
        const auto path = executablePath(pid, version);
        if (!path) return std::nullopt;
        return platform::FileIdentity{.inode = static_cast<ino_t>(std::hash<std::string>{}(*path))};
    }
};

// Signing information by path, the requirements each path meets, and the paths whose files
// can be opened.
class FakeCodeSigning final : public platform::CodeSigning {
public:
    std::map<std::string, platform::SigningInformation> information;
    std::set<std::pair<std::string, platform::CodeRequirement>> proven;
    std::set<std::string> openable;

    std::optional<platform::Code> staticCode(const std::string& path) override {
        if (!openable.contains(path)) return std::nullopt;
        platform::Code code;
        code.path = path;
        return code;
    }
    platform::SigningInformation signingInformation(const platform::Code& code) override {
        const auto found = information.find(code.path);
        return found == information.end() ? platform::SigningInformation{} : found->second;
    }
    bool satisfies(const platform::Code& code, const platform::CodeRequirement& requirement) override {
        return proven.contains({code.path, requirement});
    }
};

// Volumes by path and their flags (a volume without flags cannot be read).
class FakeVolumes final : public platform::Volumes {
public:
    std::map<std::string, std::string, std::less<>> volumeOfPath;
    std::map<std::string, platform::VolumeFlags, std::less<>> flagsOfVolume;
    std::atomic<int> flagReads{0};

    std::optional<std::string> volumePath(std::string_view path) override {
        const auto found = volumeOfPath.find(path);
        if (found == volumeOfPath.end()) return std::nullopt;
        return found->second;
    }
    std::optional<platform::VolumeFlags> flags(std::string_view volumePath) override {
        ++flagReads;
        const auto found = flagsOfVolume.find(volumePath);
        if (found == flagsOfVolume.end()) return std::nullopt;
        return found->second;
    }
};

}  // namespace tolva::testing
