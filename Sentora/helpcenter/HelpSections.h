#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "help/HelpTopic.h"

// The five groups the help window lists every topic in when nothing is searched, by the start of
// the topics' ids.
namespace sentora::HelpSections {

enum class Section { pages, parental, protection, worldMap, everythingElse };

inline constexpr std::array<Section, 5> all{Section::pages, Section::parental, Section::protection, Section::worldMap,
                                            Section::everythingElse};

std::string title(Section section);
// Each topic is in exactly one section: the first whose prefix its id has, else the last.
Section sectionOf(std::string_view topicID);
// The catalogue's topics of a section, in catalogue order.
std::vector<const tolva::HelpTopic*> topics(Section section);

}  // namespace sentora::HelpSections
