#pragma once

#include <expected>
#include <functional>
#include <memory>
#include <string>

#include "link/FilterConfigurationStore.h"

namespace sentora {

// The content filter's on/off switch: whether the filter service takes the machine's flows.
// Each operation loads the configuration afresh, changes it and saves it back; a failure to load
// or save reaches the caller as the store describes it, and nothing is retried. Completions run
// on the GUI thread.
class FilterPreferences {
public:
    using Done = std::move_only_function<void(std::expected<void, std::string>)>;
    using Answer = std::move_only_function<void(std::expected<bool, std::string>)>;

    // The name the system lists the filter under.
    static constexpr const char* filterName = "Sentora";

    explicit FilterPreferences(std::unique_ptr<FilterConfigurationStore> store);
    ~FilterPreferences();

    // True only when the filter is enabled and has a provider configuration.
    void isFilterEnabled(Answer done);
    // Turns the filter on, creating its provider configuration (sockets, no packets) when it has
    // none; an existing one is kept as it is.
    void enableFilter(Done done);
    // Turns the filter off and saves, then on again as enableFilter does. A failure while
    // turning it on leaves it off.
    void restartFilter(Done done);

private:
    std::unique_ptr<FilterConfigurationStore> store_;
};

}  // namespace sentora
