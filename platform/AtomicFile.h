#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <system_error>

#include <sys/types.h>

namespace tolva::platform {

// Replaces a file's contents as one step: the bytes go to a temporary file beside it, reach the
// disk, and then take the file's place by rename. A reader, or the next start after a crash or
// a power cut, finds the old contents or the new ones, never a part of either. A writer holds its
// temporary file locked; each write removes the temporaries that no writer holds, which writers
// that were killed left behind. The new file has `mode`, whatever the process's umask.
struct AtomicFile {
    static std::expected<void, std::error_code> write(const std::filesystem::path& file,
                                                      std::span<const std::uint8_t> bytes, mode_t mode = 0644);
};

}  // namespace tolva::platform
