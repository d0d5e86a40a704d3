#pragma once

#include <string>

namespace sentora {

// The help topics' search.
class HelpIndex {
public:
    virtual ~HelpIndex() = default;

    // Builds the search engine off the GUI thread, before the first real query.
    virtual void warmUp() = 0;
};

}  // namespace sentora
