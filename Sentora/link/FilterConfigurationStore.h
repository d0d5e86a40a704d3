#pragma once

#include <expected>
#include <functional>
#include <string>

#include "settings/ContentFilterConfiguration.h"

namespace sentora {

// Where the content filter's configuration is kept: the filter service, which applies what is
// saved at once, or a file for tests. Loads and saves complete on the GUI thread, with a
// description of the failure when there is one; a store destroyed first completes nothing.
class FilterConfigurationStore {
public:
    using Loaded = std::move_only_function<void(std::expected<tolva::ContentFilterConfiguration, std::string>)>;
    using Saved = std::move_only_function<void(std::expected<void, std::string>)>;

    virtual ~FilterConfigurationStore() = default;

    virtual void load(Loaded done) = 0;
    virtual void save(tolva::ContentFilterConfiguration configuration, Saved done) = 0;
};

}  // namespace sentora
