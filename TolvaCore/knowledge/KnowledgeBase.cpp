/*
 * Finds the explanations that apply to a host, a framework reference or a threat feed. Entries are
 * looked up by id, a kind prefix plus a key, so the ids formed here have to agree with those in
 * the knowledge tables. A host has two paths: one tests each vendor's domains and copies whole
 * entries, the other reads a prebuilt domain table and returns concepts alone. Both normalize the
 * host first, so that it can be compared with the stored domains. A full match gathers host,
 * reference and feed entries in that order and drops duplicates last.
 */
#include "knowledge/KnowledgeBase.h"

#include <algorithm>

#include "autopilot/HostConcepts.h"
#include "foundation/ShortTextMap.h"
#include "foundation/Text.h"
#include "hosts/HostInput.h"
#include "hosts/HostSuffixes.h"
#include "risk/FrameworkRef.h"
#include "threats/ThreatFeed.h"

namespace tolva {

std::string KnowledgeEntry::fact() const {
    std::string text = title + ": " + summary;
    if (!sends.empty()) text += " It usually sends: " + text::joined(sends, "; ") + ".";
    // A hyphen inside a word such as "non-web" stays, as only one followed by a blank is replaced.
    text::replaceAll(text, "- ", "\u2014 ");
    return text;
}

namespace KnowledgeBase {

namespace {

// The pointer leads into the static table of all(), so it stays valid after the call. It is null
// when no entry has the id, and callers skip that case.
const KnowledgeEntry* entryWithId(std::string_view id) {
    const auto& entries = all();
    const auto found = std::ranges::find(entries, id, &KnowledgeEntry::id);
    return found == entries.end() ? nullptr : &*found;
}

void appendUnique(std::vector<HostConcept>& concepts, HostConcept hostConcept) {
    if (std::ranges::find(concepts, hostConcept) == concepts.end()) concepts.push_back(hostConcept);
}

using ConceptsByDomain = ShortTextMap<HostConceptSet>;

// The concepts of every vendor domain, so that a host is judged by looking up itself and each
// of its parent domains instead of testing every vendor's domains against it. A history question
// does this for every sample it reads.
const ConceptsByDomain& conceptsByDomain() {
    static const ConceptsByDomain table = [] {
        ConceptsByDomain byDomain;
        for (const KnowledgeEntry& vendor : vendors()) {
            for (const std::string& domain : vendor.domains) {
                // Vendors that list the same domain share one set, so their concepts are merged.
                HostConceptSet& concepts = byDomain[domain];
                for (const HostConcept c : vendor.concepts) concepts.insert(c);
            }
        }
        return byDomain;
    }();
    return table;
}

}  // namespace

std::vector<KnowledgeEntry> entriesForHost(std::string_view host) {
    const std::string normalized = HostInput::normalizedHost(host);
    std::vector<KnowledgeEntry> result;
    std::vector<HostConcept> concepts;
    for (const KnowledgeEntry& vendor : vendors()) {
        const bool hit = std::ranges::any_of(
            vendor.domains, [&](const std::string& d) { return HostSuffixes::includes(normalized, d); });
        if (!hit) continue;
        result.push_back(vendor);
        for (const HostConcept c : vendor.concepts) appendUnique(concepts, c);
    }
    // The host's own concepts come after those of its vendors, and one already listed keeps its
    // earlier place.
    HostConcepts::concepts(normalized).forEachSorted([&](HostConcept c) { appendUnique(concepts, c); });
    for (const HostConcept c : concepts) {
        // Only the privacy concepts have entries.
        if (const KnowledgeEntry* entry = entryWithId("concept." + std::string(rawValue(c)))) result.push_back(*entry);
    }
    return result;
}

HostConceptSet vendorConcepts(std::string_view host) {
    std::string storage;
    // The view may refer to `storage`, so that string has to live until the walk is over.
    const std::string_view normalized = HostInput::normalizedHost(host, storage);
    const ConceptsByDomain& byDomain = conceptsByDomain();
    HostConceptSet concepts;
    HostSuffixes::walk(normalized, [&](std::string_view suffix) {
        if (const HostConceptSet* found = byDomain.find(suffix)) concepts.insertAll(*found);
        // Going on after a hit adds the concepts of broader domains too.
        return false;
    });
    return concepts;
}

std::vector<KnowledgeEntry> match(const std::optional<std::string>& host, const std::vector<FrameworkRef>& references,
                                  const std::vector<std::string>& feedNames) {
    std::vector<KnowledgeEntry> found = host ? entriesForHost(*host) : std::vector<KnowledgeEntry>{};
    for (const FrameworkRef& ref : references) {
        if (const KnowledgeEntry* entry = entryWithId("framework." + ref.code)) found.push_back(*entry);
    }
    std::vector<const ThreatFeed*> catalogue;
    for (const ThreatFeed& feed : ThreatFeed::builtIn()) catalogue.push_back(&feed);
    catalogue.push_back(&ThreatFeed::openProxies());
    catalogue.push_back(&ThreatFeed::torExits());
    for (const std::string& text : feedNames) {
        const auto feed =
            std::ranges::find_if(catalogue, [&](const ThreatFeed* f) { return f->name == text || f->id == text; });
        if (feed == catalogue.end()) continue;
        if (const KnowledgeEntry* entry = entryWithId("feed." + (*feed)->id)) found.push_back(*entry);
    }
    std::vector<KnowledgeEntry> result;
    for (KnowledgeEntry& entry : found) {
        // A feed given once by name and once by id is found twice but kept once. The search covers
        // `result` alone, so entries already moved from are not read.
        if (std::ranges::find(result, entry.id, &KnowledgeEntry::id) == result.end())
            result.push_back(std::move(entry));
    }
    return result;
}

}  // namespace KnowledgeBase

}  // namespace tolva
