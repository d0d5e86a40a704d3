#pragma once

#include "link/FilterConfigurationStore.h"

namespace sentora {

// A content-filter configuration that never changes: it reads as on, and saving fails. For still
// drawings of the application.
class StillFilterConfigurationStore final : public FilterConfigurationStore {
public:
    // FilterConfigurationStore
    void load(Loaded done) override { done(tolva::ContentFilterConfiguration::installed()); }
    void save(tolva::ContentFilterConfiguration, Saved done) override {
        done(std::unexpected(std::string("A still drawing keeps no filter configuration.")));
    }
};

}  // namespace sentora
