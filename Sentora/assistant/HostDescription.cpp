/*
 * Builds one line of text about a host from its name tokens, owner, category and what the
 * knowledge base says of it. The parts are gathered in a fixed order and joined at the end, so
 * equal input and knowledge give equal text.
 */
#include "assistant/HostDescription.h"

#include <vector>

#include "autopilot/HostConcepts.h"
#include "foundation/RawValue.h"
#include "knowledge/KnowledgeBase.h"

namespace sentora::HostDescription {
namespace {

constexpr std::string_view separator = " \u00B7 ";

std::string joined(const std::vector<std::string>& words, std::string_view between) {
    std::string result;
    for (const auto& word : words) {
        if (!result.empty()) result += between;
        result += word;
    }
    return result;
}

}  // namespace

std::string text(std::string_view host, const std::optional<std::string>& owner, std::string_view category) {
    std::vector<std::string> parts{"host " + joined(tolva::HostConcepts::tokens(host), " ")};
    if (owner) parts.push_back("owner " + *owner);
    if (!category.empty()) parts.push_back("category " + std::string(category));

    const auto entries = tolva::KnowledgeBase::entriesForHost(host);
    // The host's own concepts and those of its knowledge entries merge in one set, so a purpose
    // found both ways is named once.
    tolva::HostConceptSet concepts = tolva::HostConcepts::concepts(host);
    for (const auto& entry : entries) {
        for (const auto concept_ : entry.concepts) concepts.insert(concept_);
    }
    if (!concepts.empty()) {
        std::vector<std::string> names;
        concepts.forEachSorted([&](tolva::HostConcept c) { names.emplace_back(tolva::rawValue(c)); });
        parts.push_back("purpose " + joined(names, " "));
    }
    for (const auto& entry : entries) {
        // Only the first vendor entry is described; entries of another kind contribute their
        // concepts alone.
        if (entry.kind != tolva::KnowledgeEntry::Kind::vendor) continue;
        parts.push_back("service " + entry.title + ": " + entry.summary);
        break;
    }
    return joined(parts, separator);
}

}  // namespace sentora::HostDescription
