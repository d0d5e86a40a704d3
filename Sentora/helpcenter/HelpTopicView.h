#pragma once

#include <QString>
#include <QVariantMap>
#include <string>
#include <string_view>

namespace tolva {
struct HelpTopic;
}

// How the help's views show a topic, and where its links lead.
namespace sentora::HelpTopicView {

// The documentation site's home page: the site and "/en/docs".
std::string docsHome(std::string_view site);
// A topic as its cards read it: id, title, summary, place, the place's levels ("placeParts") and
// its spoken form ("placeLabel", the levels joined by commas), symbol, shortcut ("" for none),
// destination ("page", "settings", "menuBar" or "prompt") and docs (its page's address, "" for
// none).
QVariantMap map(const tolva::HelpTopic& topic, std::string_view site);

}  // namespace sentora::HelpTopicView
