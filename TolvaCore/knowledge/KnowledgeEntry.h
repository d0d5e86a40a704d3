#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "autopilot/HostConcept.h"
#include "foundation/RawValue.h"
#include "foundation/URL.h"

namespace tolva {

// One built-in explanation: what a kind of traffic, a vendor, an attack technique or a threat
// feed is, what it sends, why people block it and what blocking it does.
struct KnowledgeEntry {
    // "concept" is a keyword here, so that case carries a trailing underscore.
    enum class Kind { concept_, vendor, framework, feed };

    std::string id;
    Kind kind = Kind::concept_;
    std::string title;
    std::string summary;
    std::vector<std::string> sends;  // empty for technique and feed entries
    std::optional<std::string> whyBlock;
    std::optional<std::string> ifBlocked;
    std::optional<URL> source;
    std::vector<std::string> domains;   // vendor entries only, lower case
    std::vector<HostConcept> concepts;  // one for concept and vendor entries

    // The entry as one sentence-style fact: "title: summary It usually sends: a; b.", with
    // every "- " made an em dash and a blank.
    std::string fact() const;

    friend bool operator==(const KnowledgeEntry&, const KnowledgeEntry&) = default;
};

template <>
inline constexpr auto enumCases<KnowledgeEntry::Kind> = std::to_array<EnumCase<KnowledgeEntry::Kind>>({
    {KnowledgeEntry::Kind::concept_, "concept"},
    {KnowledgeEntry::Kind::vendor, "vendor"},
    {KnowledgeEntry::Kind::framework, "framework"},
    {KnowledgeEntry::Kind::feed, "feed"},
});

}  // namespace tolva
