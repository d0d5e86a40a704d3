#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "system/AppIconSource.h"

namespace sentora {

// Application icons from the desktop's own entries: the entry whose command (Exec=, or TryExec=)
// runs the program names its icon (Icon=), looked up in the icon theme or read from its file.
// The entries are read once, on the first look-up.
class DesktopAppIcons final : public AppIconSource {
public:
    // The entry folders of the XDG rules: $XDG_DATA_HOME/applications first, then those of
    // $XDG_DATA_DIRS.
    static std::vector<std::filesystem::path> standardFolders();

    explicit DesktopAppIcons(std::vector<std::filesystem::path> entryFolders = standardFolders());

    // AppIconSource
    QIcon icon(const std::string& executablePath) override;

private:
    void readEntries();
    void readEntry(const std::filesystem::path& file);

    std::vector<std::filesystem::path> entryFolders_;
    bool read_ = false;
    // A program's resolved path to the icon its entry names; the first entry found holds.
    std::unordered_map<std::string, std::string> iconByProgram_;
};

}  // namespace sentora
