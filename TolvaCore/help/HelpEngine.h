#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "help/HelpSearch.h"

namespace tolva {

// The one search over the help catalogue: built the first time anybody searches (or warms it
// up), then only read. Safe from any thread; queries that arrive while it is being built wait
// for that one build.
class HelpEngine {
public:
    // The most topics one answer holds.
    static constexpr std::size_t resultLimit = 12;

    using Build = std::function<std::unique_ptr<HelpSearch>()>;

    // Searches the catalogue's topics with the default word and sentence functions.
    HelpEngine();
    // Searches whatever `build` makes (tests count the builds).
    explicit HelpEngine(Build build);

    // The ids of the topics that answer `query`, best first, at most `resultLimit`; the query
    // goes to the search as it is.
    std::vector<std::string> search(std::string_view query);
    // Builds the search when nobody has yet.
    void warmUp();

    // The catalogue's topics as the search reads them, in catalogue order.
    static std::unique_ptr<HelpSearch> buildCatalogSearch();

private:
    const HelpSearch& built();

    Build build_;
    std::once_flag once_;
    std::unique_ptr<HelpSearch> search_;
};

}  // namespace tolva
