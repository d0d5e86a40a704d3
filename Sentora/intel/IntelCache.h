#pragma once

#include <filesystem>
#include <optional>

#include "system/DownloadFolder.h"
#include "threats/ThreatFeed.h"

namespace sentora {

// The folder of downloaded threat data: one "<feed id>.txt" per feed and "kev.json".
class IntelCache : public DownloadFolder {
public:
    using DownloadFolder::DownloadFolder;

    // "Sentora/intel" in the user's cache folder; none when the user has none.
    static std::optional<std::filesystem::path> standardFolder() { return DownloadFolder::standardFolder("intel"); }

    std::filesystem::path feedFile(const tolva::ThreatFeed& feed) const { return file(feed.id + ".txt"); }
    std::filesystem::path catalogueFile() const { return file("kev.json"); }
};

}  // namespace sentora
