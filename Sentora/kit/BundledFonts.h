#pragma once

#include <QStringList>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace sentora {

// The display fonts that ship with the application: one file a face in the resources' "Fonts"
// folder, named after the face ("Rajdhani-Medium.ttf"). A face's file is registered with the
// font database the first time a text asks for it, so starting the application reads none of
// them while the system font is in use.
class BundledFonts {
public:
    explicit BundledFonts(std::optional<std::filesystem::path> folder);

    // The families that set a face, in order; a face without a file of its own draws with the
    // faces that stand in for it. Empty when nothing here sets it (the system font then).
    QStringList families(const std::string& face);
    // Registers every weight of the face's family, so that a weight asked for finds its file.
    void registerAllWeights(const std::string& face);

private:
    QStringList registered(const std::string& face);

    std::optional<std::filesystem::path> folder_;
    std::map<std::string, QStringList> families_;
};

}  // namespace sentora
