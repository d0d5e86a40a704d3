#include "shell/VersionText.h"

#include <nlohmann/json.hpp>

#include "link/MainBundle.h"

namespace sentora {

std::string versionText(const tolva::JSON::Value& infoDictionary) {
    auto text = [&](const char* key) -> std::string {
        if (!infoDictionary.is_object()) return "0";
        auto found = infoDictionary.find(key);
        return found != infoDictionary.end() && found->is_string() ? found->get<std::string>() : "0";
    };
    return text("CFBundleShortVersionString") + " (" + text("CFBundleVersion") + ")";
}

std::string versionText() { return versionText(tolva::MainBundle::infoDictionary()); }

}  // namespace sentora
