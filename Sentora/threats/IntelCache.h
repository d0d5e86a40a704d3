#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "foundation/Date.h"
#include "threats/ThreatFeed.h"

namespace sentora {

// The folder of downloaded threat data: one "<feed id>.txt" per feed and "kev.json", each the
// last good answer as it came. A file is only ever replaced whole, by a rename, so a reader sees
// the old copy or the new one; nothing here deletes one.
class IntelCache {
public:
    explicit IntelCache(std::filesystem::path folder) : folder_(std::move(folder)) {}

    // "Sentora/intel" in the user's cache folder; none when the user has none.
    static std::optional<std::filesystem::path> standardFolder();

    const std::filesystem::path& folder() const { return folder_; }
    std::filesystem::path feedFile(const tolva::ThreatFeed& feed) const { return folder_ / (feed.id + ".txt"); }
    std::filesystem::path catalogueFile() const { return folder_ / "kev.json"; }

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
