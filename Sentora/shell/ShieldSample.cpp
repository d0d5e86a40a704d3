/*
 * Makes a shield service with fixed list states and fills a model around it for a still picture.
 * The model takes the object from service as its own; fill later finds it again by a cast, dates
 * its lists by the model's clock, and then sets the shields, counts, blocked pages and settings.
 */
#include "shell/ShieldSample.h"

#include "parental/BlockedPagesService.h"
#include "rules/RuleStore.h"
#include "scheduling/Scheduler.h"
#include "shell/AppModel.h"

namespace sentora::ShieldSample {
namespace {

using tolva::Shield;

class SampleShieldStatus final : public ShieldService {
public:
    explicit SampleShieldStatus(RuleStore* rules) : ShieldService(rules) {}

    // The lists' ages are counted back from the picture's clock.
    void age(tolva::Date now) {
        // The map is replaced before either signal goes out, so a listener that reads status()
        // then sees the new ages. An age is a negative offset: -26 * 3'600 puts the date 93'600
        // seconds before now.
        status_ = {
            {Shield::nsfw, {.names = 84'767, .updated = now.addingSeconds(-2 * 3'600), .failed = {}}},
            {Shield::gambling, {.names = 12'406, .updated = now.addingSeconds(-2 * 3'600), .failed = {}}},
            {Shield::gaming, {.names = 0, .updated = std::nullopt, .failed = {}}},
            {Shield::adsTrackers, {.names = 151'203, .updated = now.addingSeconds(-26 * 3'600), .failed = {}}},
            {Shield::malwareScams, {.names = 48'112, .updated = now.addingSeconds(-30 * 3'600), .failed = {"URLhaus"}}},
        };
        lastError_ = "Couldn't update: URLhaus";
        Q_EMIT statusChanged();
        Q_EMIT lastErrorChanged();
    }
    void start() override {}
    std::vector<std::uint8_t> currentShieldFile() const override { return {}; }
    const tolva::ShieldSet* current() const override { return nullptr; }
    const StatusMap& status() const override { return status_; }
    bool updating() const override { return true; }
    const std::optional<std::string>& lastError() const override { return lastError_; }

private:
    StatusMap status_;
    std::optional<std::string> lastError_;
};

}  // namespace

std::unique_ptr<ShieldService> service(RuleStore* rules) { return std::make_unique<SampleShieldStatus>(rules); }

void fill(AppModel& model, std::string_view variant) {
    // With another shield service the cast gives null and the ages are skipped; the rest of the
    // sample is still set.
    if (auto* sample = dynamic_cast<SampleShieldStatus*>(&model.shields())) sample->age(model.scheduler().now());
    model.shields().apply({Shield::nsfw, Shield::gambling, Shield::gaming, Shield::adsTrackers, Shield::malwareScams},
                          false);
    RuleStore::Usage usage;
    usage[tolva::Shields::ruleID(Shield::adsTrackers)].hits = 12'840;
    usage[tolva::Shields::ruleID(Shield::nsfw)].hits = 37;
    usage[tolva::Shields::ruleID(Shield::malwareScams)].hits = 4;
    model.rules().setUsage(std::move(usage));
    model.blockedPages().add("youtube.com/@ExampleChannel");
    model.blockedPages().add("https://www.reddit.com/r/ExampleSubreddit/");
    if (variant == "paused") {
        // Changes a copy and writes it back, so the other settings keep their values.
        auto settings = model.rules().appSettings();
        settings.firewallEnabled = false;
        model.rules().setAppSettings(std::move(settings));
    }
}

}  // namespace sentora::ShieldSample
