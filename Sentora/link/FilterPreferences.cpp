/*
 * Runs each operation as a chain of store callbacks, moving done from step to step so that one
 * outcome reaches the caller. The callbacks capture this, which relies on the owned store
 * completing nothing once it is destroyed.
 */
#include "link/FilterPreferences.h"

namespace sentora {

using tolva::ContentFilterConfiguration;

FilterPreferences::FilterPreferences(std::unique_ptr<FilterConfigurationStore> store) : store_(std::move(store)) {}

FilterPreferences::~FilterPreferences() = default;

void FilterPreferences::isFilterEnabled(Answer done) {
    store_->load([done = std::move(done)](auto loaded) mutable {
        if (!loaded) return done(std::unexpected(std::move(loaded.error())));
        done(loaded->filterEnabled());
    });
}

void FilterPreferences::enableFilter(Done done) {
    store_->load([this, done = std::move(done)](auto loaded) mutable {
        if (!loaded) return done(std::unexpected(std::move(loaded.error())));
        auto configuration = std::move(*loaded);
        // Filled in only when absent, so restartFilter, which ends here too, also keeps an
        // existing provider.
        if (!configuration.providerConfiguration) {
            configuration.providerConfiguration =
                ContentFilterConfiguration::Provider{.filterSockets = true, .filterPackets = false};
        }
        configuration.localizedDescription = filterName;
        configuration.isEnabled = true;
        store_->save(std::move(configuration), std::move(done));
    });
}

void FilterPreferences::restartFilter(Done done) {
    store_->load([this, done = std::move(done)](auto loaded) mutable {
        if (!loaded) return done(std::unexpected(std::move(loaded.error())));
        auto configuration = std::move(*loaded);
        configuration.isEnabled = false;
        // Turning on waits for the off state to be saved, since enableFilter loads the
        // configuration again. If this save fails, the chain ends here and enableFilter is not
        // called.
        store_->save(std::move(configuration), [this, done = std::move(done)](auto saved) mutable {
            if (!saved) return done(std::move(saved));
            enableFilter(std::move(done));
        });
    });
}

}  // namespace sentora
