#include "kit/BundledFonts.h"

#include <QFontDatabase>

namespace sentora {
namespace {

// The product's own stencil face has no free counterpart: a stencil display face sets Latin,
// the heaviest Arabic face Arabic, and the Chinese display face Chinese.
const std::map<std::string, std::vector<std::string>, std::less<>> standIns = {
    {"VigilaStencil-Regular", {"SairaStencilOne-Regular", "Almarai-ExtraBold", "ZCOOLQingKeHuangYou-Regular"}},
};

}  // namespace

BundledFonts::BundledFonts(std::optional<std::filesystem::path> folder) : folder_(std::move(folder)) {}

QStringList BundledFonts::families(const std::string& face) {
    const auto standIn = standIns.find(face);
    if (standIn == standIns.end()) return registered(face);
    QStringList families;
    for (const auto& part : standIn->second) families += registered(part);
    return families;
}

void BundledFonts::registerAllWeights(const std::string& face) {
    if (!folder_) return;
    const auto family = face.substr(0, face.find('-'));
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(*folder_, error)) {
        const auto name = entry.path().stem().string();
        if (entry.path().extension() == ".ttf" && name.starts_with(family + "-")) registered(name);
    }
}

QStringList BundledFonts::registered(const std::string& face) {
    if (const auto known = families_.find(face); known != families_.end()) return known->second;
    QStringList families;
    if (folder_) {
        const auto file = *folder_ / (face + ".ttf");
        // A file that does not register leaves its texts in the system font.
        const int id = QFontDatabase::addApplicationFont(QString::fromStdString(file.string()));
        if (id >= 0) families = QFontDatabase::applicationFontFamilies(id);
    }
    families_.emplace(face, families);
    return families;
}

}  // namespace sentora
