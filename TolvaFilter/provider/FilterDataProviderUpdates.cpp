// What the filter does with the application's pushes: each is stored where the next start finds
// it, put in force whole and compiled into a new engine, on the work queue in arrival order.

#include <spdlog/spdlog.h>

#include "AtomicFile.h"
#include "provider/FilterDataProvider.h"

namespace tolva {

void FilterDataProvider::rulesDidChange(std::vector<Rule> rules) {
    work_.async(
        [self = shared_from_this(), rules = std::move(rules)]() mutable { self->applyRules(std::move(rules)); });
}

void FilterDataProvider::settingsDidChange(FilterSettings settings) {
    work_.async([self = shared_from_this(), settings = std::move(settings)]() mutable {
        self->applySettings(std::move(settings));
    });
}

void FilterDataProvider::defaultActionDidChange(bool allow) {
    // The settings are copied when the change runs, after any push queued before it.
    work_.async([self = shared_from_this(), allow] {
        auto settings = self->currentSettings();
        settings.defaultAllow = allow;
        self->applySettings(std::move(settings));
    });
}

void FilterDataProvider::shieldsDidChange(ShieldSet shields) {
    work_.async([self = shared_from_this(), shields = std::move(shields)]() mutable {
        self->applyShields(std::move(shields));
    });
}

void FilterDataProvider::applyRules(std::vector<Rule> rules) {
    if (auto db = database()) {
        if (auto stored = db->replaceRules(rules); !stored) log_->error("persist rules: {}", stored.error().message);
    }
    const auto received = rules.size();
    std::erase_if(rules, [](const Rule& rule) { return rule.lifetime.kind() == Lifetime::Kind::once; });
    {
        std::lock_guard lock(mutex_);
        persistedRules_ = std::move(rules);
        provisionalRules_.clear();
    }
    rebuildEngine();
    keepProcessStarts();
    log_->info("rules updated: {}", received);
}

void FilterDataProvider::applySettings(FilterSettings settings) {
    if (auto db = database()) {
        if (auto stored = db->saveFilterSettings(settings); !stored) {
            log_->error("persist settings: {}", stored.error().message);
        }
    }
    // Also when the database is not there: the stance is what a broken database would lose.
    if (auto location = environment_.databaseLocation()) writeStance(settings, *location);
    const auto kernelStance = stance(settings);
    {
        std::lock_guard lock(mutex_);
        settings_ = std::move(settings);
    }
    rebuildEngine();
    environment_.source.setStance(kernelStance);
    log_->info("settings updated");
}

void FilterDataProvider::applyShields(ShieldSet shields) {
    // Written even when the database could not be opened: the file does not depend on it.
    if (auto location = environment_.databaseLocation()) {
        const auto file = location->parent_path() / shieldFileName;
        if (auto written = platform::AtomicFile::write(file, shields.encode(), sharedFileMode); !written) {
            log_->error("persist shields: {}", written.error().message());
        }
    }
    std::size_t names = 0;
    for (const auto& [shield, list] : shields.lists()) names += list.hashes.size();
    const auto lists = shields.lists().size();
    {
        std::lock_guard lock(mutex_);
        shields_ = std::make_shared<const ShieldSet>(std::move(shields));
    }
    rebuildEngine();
    log_->info("shields updated: {} list(s), {} names", lists, names);
}

}  // namespace tolva
