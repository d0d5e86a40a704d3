#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "capture/CaptureSession.h"

namespace tolva::platform {
class CodeSigning;
}

namespace sentora {

// Which process a pid named when it was seen: ids are reused, the start time and the program
// file are not, together.
struct ProcessStamp {
    std::uint64_t startTicks = 0;
    std::string executable;

    friend bool operator==(const ProcessStamp&, const ProcessStamp&) = default;
};

struct DescribedProcess {
    tolva::CaptureUser user;
    ProcessStamp stamp;
};

// Names the processes that capture and asks them to quit.
class CaptureProcesses {
public:
    virtual ~CaptureProcesses() = default;
    // The process now holding `pid`; nothing once it is gone. `fallbackName` names it when its
    // program cannot be read.
    virtual std::optional<DescribedProcess> describe(std::int32_t pid, const std::string& fallbackName) = 0;
    // Asks the process to quit (SIGTERM), only while `pid` is still held by the process `stamp`
    // names. True when the request was delivered.
    virtual bool quit(std::int32_t pid, const ProcessStamp& stamp) = 0;
};

// Reads "<root>/<pid>/" ("stat" for the start, "exe" for the program) and the code's
// provenance: the package or sandbox its program comes from names the app. A quit goes through
// a descriptor of the process (pidfd), taken before the stamp is checked, so a process that took
// the id after the check cannot receive it.
class LinuxCaptureProcesses final : public CaptureProcesses {
public:
    explicit LinuxCaptureProcesses(std::shared_ptr<tolva::platform::CodeSigning> signing,
                                   std::filesystem::path procRoot = "/proc");
    ~LinuxCaptureProcesses() override;

    std::optional<DescribedProcess> describe(std::int32_t pid, const std::string& fallbackName) override;
    bool quit(std::int32_t pid, const ProcessStamp& stamp) override;

    // The stamp of the process holding `pid` now; nothing when it is gone.
    std::optional<ProcessStamp> stamp(std::int32_t pid) const;

private:
    std::shared_ptr<tolva::platform::CodeSigning> signing_;
    std::filesystem::path procRoot_;
    // Named once per process: a look every second asks again for the same ones.
    std::map<std::pair<std::int32_t, std::uint64_t>, tolva::CaptureUser> named_;
};

}  // namespace sentora
