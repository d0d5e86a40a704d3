#pragma once

#include <sys/types.h>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolva::platform {

// One mounted file system, as /proc/<pid>/mountinfo lists it.
struct Mount {
    unsigned major = 0;
    unsigned minor = 0;
    // Where it is mounted, with the kernel's octal escapes ("\040" for a space) decoded.
    std::string mountPoint;

    dev_t device() const;
    friend bool operator==(const Mount&, const Mount&) = default;
};

// The mounts of one mount namespace, in the kernel's order (a later mount on the same point
// covers an earlier one). Malformed lines are skipped.
class MountTable {
public:
    static MountTable parse(std::string_view mountInfo);

    // The mount that holds `path`, a file on `device`: the longest mount point that contains the
    // path, among the mounts of that device when there are any (a bind mount or a sub-volume can
    // give a file another device number than its mount's).
    const Mount* mountHolding(std::string_view path, dev_t device) const;
    // The mount visible at exactly this mount point.
    const Mount* mountAt(std::string_view mountPoint) const;

    const std::vector<Mount>& mounts() const { return mounts_; }

private:
    std::vector<Mount> mounts_;
};

}  // namespace tolva::platform
