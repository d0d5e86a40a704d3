/*
 * Joins a topic's documentation link from text as given, so `site` carries no trailing slash.
 */
#include "help/HelpTopic.h"

namespace tolva {

std::optional<URL> HelpTopic::docsURL(std::string_view site) const {
    if (!docs) return std::nullopt;
    std::string address(site);
    address += "/en/docs/";
    address += *docs;
    return URL::parse(address);
}

}  // namespace tolva
