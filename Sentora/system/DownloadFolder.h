#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "foundation/Date.h"

namespace sentora {

// A folder of downloaded lists in the user's cache folder, one file per list, each the last good
// answer as it came. A file is only ever replaced whole, by a rename, so a reader sees the old
// copy or the new one; nothing here deletes one.
class DownloadFolder {
public:
    explicit DownloadFolder(std::filesystem::path folder) : folder_(std::move(folder)) {}

    // "Sentora/<area>" in the user's cache folder; none when the user has none.
    static std::optional<std::filesystem::path> standardFolder(std::string_view area);

    const std::filesystem::path& folder() const { return folder_; }
    std::filesystem::path file(std::string_view name) const { return folder_ / std::string(name); }

    // The file's text; none when it is missing, unreadable or not UTF-8.
    static std::optional<std::string> readText(const std::filesystem::path& file);
    // When the file's contents last changed; none when it is missing.
    static std::optional<tolva::Date> modified(const std::filesystem::path& file);
    // Puts `body` in the file's place (making the folder when missing), or says why it could not.
    std::expected<void, std::string> replace(const std::filesystem::path& file,
                                             std::span<const std::uint8_t> body) const;

private:
    std::filesystem::path folder_;
};

}  // namespace sentora
