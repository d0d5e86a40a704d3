/*
 * Answers help queries with topic ids, delaying the work of preparing the catalogue until it is
 * needed. Both search() and warmUp() reach the search through built(), whose once-flag lets one
 * caller build while others wait.
 */
#include "help/HelpEngine.h"

#include "help/HelpCatalog.h"

namespace tolva {

HelpEngine::HelpEngine() : HelpEngine(&HelpEngine::buildCatalogSearch) {}

HelpEngine::HelpEngine(Build build) : build_(std::move(build)) {}

std::unique_ptr<HelpSearch> HelpEngine::buildCatalogSearch() {
    std::vector<HelpSearch::Item> items;
    for (const auto& topic : HelpCatalog::topics()) items.push_back(HelpSearch::Item::forTopic(topic));
    return std::make_unique<HelpSearch>(items, &HelpSearch::wordNeighbors, &HelpSearch::sentenceVector);
}

const HelpSearch& HelpEngine::built() {
    // If build_ throws, the flag stays unset and the next caller tries again.
    std::call_once(once_, [this] { search_ = build_(); });
    return *search_;
}

std::vector<std::string> HelpEngine::search(std::string_view query) {
    std::vector<std::string> ids;
    for (auto& hit : built().search(query, resultLimit)) ids.push_back(std::move(hit.id));
    return ids;
}

void HelpEngine::warmUp() { (void)built(); }

}  // namespace tolva
