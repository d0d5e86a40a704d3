/*
 * Turns a sample name into a fixed update status for views to draw, with no timer or network
 * behind it. Each change of sample stores the new status first and signals it afterwards, so
 * listeners read the new one.
 */
#include "updates/StillAppUpdater.h"

#include "foundation/Localization.h"

namespace sentora {

StillAppUpdater::StillAppUpdater(QObject* parent)
    : AppUpdater(parent), lastCheck_(tolva::Date::now().addingSeconds(-3600)) {}

tolva::AppRelease StillAppUpdater::sampleRelease() {
    return {.version = tolva::AppVersion{{2, 1, 0}},
            .build = 210,
            .url = tolva::URL::fixed("https://updates.invalid/Vigila-2.1.0.deb"),
            .notes = "Faster start-up, a clearer world map and calmer prompts."};
}

void StillAppUpdater::setSample(const QString& sample) {
    if (sample == sample_) return;
    sample_ = sample;
    using State = UpdateStatus::State;
    if (sample == QLatin1String("checking")) {
        status_ = {State::checking};
    } else if (sample == QLatin1String("upToDate")) {
        status_ = {State::upToDate};
    } else if (sample == QLatin1String("available")) {
        // From the running 2.0.3 to the offered 2.1.0 the second number rises, hence a minor
        // release.
        status_ = UpdateStatus::available(sampleRelease(), tolva::AppVersion::Kind::minor);
    } else if (sample == QLatin1String("downloading")) {
        status_ = UpdateStatus::downloading(0);
    } else if (sample == QLatin1String("failed")) {
        status_ = UpdateStatus::failed(
            tolva::localized("Vigila’s server gave an answer it couldn’t verify. Try again later."));
    } else {
        // "idle" and any name not listed above give a default status rather than an error.
        status_ = {};
    }
    Q_EMIT statusChanged();
}

}  // namespace sentora
