#include "link/TolvaIDs.h"

#include <nlohmann/json.hpp>

#include "link/MainBundle.h"

namespace tolva::TolvaIDs {

std::string filterMachService() { return filterMachService(MainBundle::infoDictionary()); }

std::string filterMachService(const JSON::Value& infoDictionary) {
    std::string name(filterMachServicePrefix);
    const auto version = infoDictionary.find("CFBundleVersion");  // end() for anything but an object
    name += version != infoDictionary.end() && version->is_string() ? version->get<std::string>() : "0";
    return name;
}

std::string requirement(std::string_view identifier) {
    std::string text = "anchor apple generic and certificate leaf[subject.OU] = \"";
    text += teamID;
    text += "\" and identifier \"";
    text += identifier;
    text += '"';
    return text;
}

const std::string& appRequirement() {
    static const std::string text = requirement(appBundleID);
    return text;
}

}  // namespace tolva::TolvaIDs
