#pragma once

#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace tolva::platform {

// Reads the stanzas of a Debian control file (dpkg's status, apt's package lists and release
// files: "Field: value" lines, a blank line between stanzas), stored plain or compressed with
// gzip (".gz") or lz4 (".lz4") as its name ends. Each stanza reaches `visit` as the values of
// `fields`, in their order (empty when a field is absent); continuation lines are skipped. The
// file is streamed, never held whole. False when it cannot be read to its end.
bool readControlFile(const std::filesystem::path& file, std::span<const std::string_view> fields,
                     const std::function<void(std::span<const std::string>)>& visit);

}  // namespace tolva::platform
