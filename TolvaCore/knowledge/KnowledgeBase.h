#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "autopilot/HostConcepts.h"
#include "knowledge/KnowledgeEntry.h"

namespace tolva {

struct FrameworkRef;

// The built-in, read-only explanations. Each table is built once, on first use, in the locale
// current then.
namespace KnowledgeBase {

const std::vector<KnowledgeEntry>& concepts();
const std::vector<KnowledgeEntry>& vendors();
const std::vector<KnowledgeEntry>& techniques();
const std::vector<KnowledgeEntry>& feeds();
// Concepts, vendors, techniques and feeds, in that order.
const std::vector<KnowledgeEntry>& all();

// The vendors whose domains cover the host, then the concept entries of those vendors and of
// the host's name.
std::vector<KnowledgeEntry> entriesForHost(std::string_view host);

// The concepts of the vendors whose domains cover the host, without copying any entry.
HostConceptSet vendorConcepts(std::string_view host);

// The entries about one subject: its host's, its framework references', and those of the
// threat feeds (by name or id) that list it; each id once, at its first place.
std::vector<KnowledgeEntry> match(const std::optional<std::string>& host, const std::vector<FrameworkRef>& references,
                                  const std::vector<std::string>& feedNames);

}  // namespace KnowledgeBase

}  // namespace tolva
