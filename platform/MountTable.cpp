/*
 * Parses mountinfo text into a list of mounts and answers lookups on it. parse cuts the text into
 * lines, and parseLine takes the device and mount point from each or drops the line. Both lookups
 * scan the whole list in order and return a pointer into it, valid only while the table lives
 * unchanged, or null when nothing matches.
 */
#include "MountTable.h"

#include <sys/sysmacros.h>
#include <charconv>

namespace tolva::platform {
namespace {

// "\040" → " ": mountinfo escapes space, tab, newline and backslash in octal.
std::string decodedMountPoint(std::string_view field) {
    std::string decoded;
    decoded.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        // Needs the backslash and three more characters. For \040 the digits give 4 * 8 = 32, a
        // space.
        if (field[i] == '\\' && field.size() - i >= 4) {
            const auto digits = field.substr(i + 1, 3);
            unsigned value = 0;
            const auto [end, error] = std::from_chars(digits.data(), digits.data() + 3, value, 8);
            // Three octal digits reach 511, more than a byte holds. A sequence that fails here is
            // copied as it stands, backslash first.
            if (error == std::errc() && end == digits.data() + 3 && value < 256) {
                decoded.push_back(static_cast<char>(value));
                i += 3;
                continue;
            }
        }
        decoded.push_back(field[i]);
    }
    return decoded;
}

bool contains(std::string_view mountPoint, std::string_view path) {
    if (mountPoint == "/") return path.starts_with('/');
    // The character after the prefix must be a slash: /home holds /home/a but not /homework. The
    // root already ends in one, hence its own case above.
    return path.starts_with(mountPoint) && (path.size() == mountPoint.size() || path[mountPoint.size()] == '/');
}

// "36 35 98:0 /mnt1 /mnt2 rw,noatime master:1 - ext3 /dev/root rw": the third field is the
// device, the fifth the mount point.
std::optional<Mount> parseLine(std::string_view line) {
    std::string_view fields[5];
    for (auto& field : fields) {
        const auto start = line.find_first_not_of(' ');
        if (start == std::string_view::npos) return std::nullopt;
        line.remove_prefix(start);
        const auto end = std::min(line.find(' '), line.size());
        field = line.substr(0, end);
        line.remove_prefix(end);
    }
    const auto colon = fields[2].find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    Mount mount;
    const auto majorText = fields[2].substr(0, colon);
    const auto minorText = fields[2].substr(colon + 1);
    // Each number must use up its text, so 8:1x is rejected.
    if (std::from_chars(majorText.data(), majorText.data() + majorText.size(), mount.major).ptr !=
            majorText.data() + majorText.size() ||
        std::from_chars(minorText.data(), minorText.data() + minorText.size(), mount.minor).ptr !=
            minorText.data() + minorText.size()) {
        return std::nullopt;
    }
    mount.mountPoint = decodedMountPoint(fields[4]);
    if (!mount.mountPoint.starts_with('/')) return std::nullopt;
    return mount;
}

}  // namespace

dev_t Mount::device() const { return makedev(major, minor); }

MountTable MountTable::parse(std::string_view mountInfo) {
    MountTable table;
    while (!mountInfo.empty()) {
        const auto end = std::min(mountInfo.find('\n'), mountInfo.size());
        if (auto mount = parseLine(mountInfo.substr(0, end))) table.mounts_.push_back(std::move(*mount));
        // The last line may lack a newline; end + 1 would then pass the end of the text.
        mountInfo.remove_prefix(std::min(end + 1, mountInfo.size()));
    }
    return table;
}

const Mount* MountTable::mountHolding(std::string_view path, dev_t device) const {
    const Mount* best = nullptr;
    bool bestMatchesDevice = false;
    for (const auto& mount : mounts_) {
        if (!contains(mount.mountPoint, path)) continue;
        const bool matchesDevice = mount.device() == device;
        // A device match outranks length: for /home/a/f on device 8:1, /home on 8:1 beats /home/a
        // on 8:2, whichever comes first. Length decides only between mounts that both match or
        // both don't.
        const bool better =
            !best || (matchesDevice != bestMatchesDevice ? matchesDevice
                                                         // Equal lengths: the later mount covers the earlier one.
                                                         : mount.mountPoint.size() >= best->mountPoint.size());
        if (better) {
            best = &mount;
            bestMatchesDevice = matchesDevice;
        }
    }
    return best;
}

const Mount* MountTable::mountAt(std::string_view mountPoint) const {
    const Mount* visible = nullptr;
    for (const auto& mount : mounts_) {
        if (mount.mountPoint == mountPoint) visible = &mount;
    }
    return visible;
}

}  // namespace tolva::platform
