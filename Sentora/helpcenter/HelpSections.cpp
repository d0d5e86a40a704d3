#include "helpcenter/HelpSections.h"

#include "foundation/Localization.h"
#include "help/HelpCatalog.h"

namespace sentora::HelpSections {

std::string title(Section section) {
    switch (section) {
        case Section::pages: return tolva::localized("Pages");
        case Section::parental: return tolva::localized("Parental Controls");
        case Section::protection: return tolva::localized("Protection");
        case Section::worldMap: return tolva::localized("World map");
        case Section::everythingElse: return tolva::localized("Rules, threats and settings");
    }
    return {};
}

Section sectionOf(std::string_view topicID) {
    if (topicID.starts_with("page.")) return Section::pages;
    if (topicID.starts_with("parental.")) return Section::parental;
    if (topicID.starts_with("protection.")) return Section::protection;
    if (topicID.starts_with("globe.")) return Section::worldMap;
    return Section::everythingElse;
}

std::vector<const tolva::HelpTopic*> topics(Section section) {
    std::vector<const tolva::HelpTopic*> found;
    for (const auto& topic : tolva::HelpCatalog::topics()) {
        if (sectionOf(topic.id) == section) found.push_back(&topic);
    }
    return found;
}

}  // namespace sentora::HelpSections
