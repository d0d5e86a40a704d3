/*
 * Joins the header's constants into the filter's service name and the signing requirement texts.
 */
#include "link/TolvaIDs.h"

#include "link/BuildVersion.h"

namespace tolva::TolvaIDs {

std::string filterMachService() {
    std::string name(filterMachServicePrefix);
    name += BuildVersion::buildNumber;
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
    // Initialization of the static runs once even with several threads, and callers may keep the
    // reference.
    static const std::string text = requirement(appBundleID);
    return text;
}

}  // namespace tolva::TolvaIDs
