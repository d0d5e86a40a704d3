#pragma once

#include <optional>
#include <string>

#include "json/JSON.h"

namespace tolva {

// Whether the content filter takes the machine's flows, as the filter service keeps it. The
// application reads and writes it whole; the filter service applies it at once (it installs its
// kernel rules, or removes them) and keeps it for its next start.
struct ContentFilterConfiguration {
    // What the filter is asked to see.
    struct Provider {
        bool filterSockets = true;
        bool filterPackets = false;

        friend bool operator==(const Provider&, const Provider&) = default;
    };

    std::optional<Provider> providerConfiguration;
    std::string localizedDescription;  // the filter's name where the system lists it
    bool isEnabled = false;

    // The configuration of a filter service that has never been told otherwise: installed and
    // started by the service manager, it filters.
    static ContentFilterConfiguration installed();

    // Whether the filter is on: enabled, and with a provider configuration.
    bool filterEnabled() const { return isEnabled && providerConfiguration.has_value(); }
    // Whether the filter service takes flows: on, and asked to see sockets.
    bool takesFlows() const { return filterEnabled() && providerConfiguration->filterSockets; }

    friend bool operator==(const ContentFilterConfiguration&, const ContentFilterConfiguration&) = default;
};

TOLVA_JSON_DECLARE_CODING(ContentFilterConfiguration::Provider);
TOLVA_JSON_DECLARE_CODING(ContentFilterConfiguration);

}  // namespace tolva
