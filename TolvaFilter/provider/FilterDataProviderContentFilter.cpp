// Whether the filter takes the machine's flows at all: the application turns it on and off, the
// provider keeps the choice beside the database and starts or stops its source to match.

#include <spdlog/spdlog.h>

#include <cerrno>

#include "AtomicFile.h"
#include "KernelFiles.h"
#include "provider/FilterDataProvider.h"

namespace tolva {

ContentFilterConfiguration FilterDataProvider::filterConfiguration() const {
    std::lock_guard lock(mutex_);
    return contentFilter_;
}

void FilterDataProvider::filterConfigurationDidChange(ContentFilterConfiguration configuration,
                                                      std::move_only_function<void(std::optional<std::string>)> done) {
    work_.async(
        [self = shared_from_this(), configuration = std::move(configuration), done = std::move(done)]() mutable {
            self->applyContentFilter(std::move(configuration), std::move(done));
        });
}

std::optional<std::filesystem::path> FilterDataProvider::contentFilterFile() const {
    auto location = environment_.databaseLocation();
    if (!location) return std::nullopt;
    return location->parent_path() / contentFilterFileName;
}

void FilterDataProvider::loadContentFilter() {
    const auto file = contentFilterFile();
    if (!file) return;
    // Never set (or no plain file, which is not read: the folder is the group's to write).
    const auto text = platform::readUntrustedFile(*file, contentFilterFileLimit);
    if (!text && text.error() == ENOENT) return;  // never set: the filter takes flows, as installed
    auto stored = text ? JSON::decode<ContentFilterConfiguration>(JSON::bytesOf(*text)) : std::nullopt;
    if (!stored) {
        // A firewall that cannot read its switch keeps filtering.
        log_->error("the content filter's configuration in {} cannot be read or does not decode: filtering",
                    file->string());
        return;
    }
    std::lock_guard lock(mutex_);
    contentFilter_ = std::move(*stored);
}

void FilterDataProvider::startSource(FlowSource::Completion done) {
    if (!filterConfiguration().takesFlows()) {
        log_->info("the content filter is off: flows pass unfiltered");
        return done(std::nullopt);
    }
    environment_.source.setStance(stance(currentSettings()));
    environment_.source.applySettings(
        [log = log_, done = std::move(done)](std::optional<FlowSourceError> error) mutable {
            if (error) log->error("apply settings: {}", error->message);
            done(std::move(error));
        });
}

std::optional<std::string> FilterDataProvider::keepContentFilter(const ContentFilterConfiguration& configuration) {
    const auto file = contentFilterFile();
    if (!file) return std::nullopt;
    if (auto written = platform::AtomicFile::write(*file, JSON::encode(configuration), sharedFileMode); !written) {
        return "cannot keep the filter's configuration: " + written.error().message();
    }
    return std::nullopt;
}

void FilterDataProvider::applyContentFilter(ContentFilterConfiguration configuration,
                                            std::move_only_function<void(std::optional<std::string>)> done) {
    const auto previous = filterConfiguration();
    // Kept before it is put in force: a start after a crash finds what the user asked for.
    if (auto failure = keepContentFilter(configuration)) {
        log_->error("{}", *failure);
        return done(std::move(failure));
    }
    const auto settle = [this](ContentFilterConfiguration kept) {
        std::lock_guard lock(mutex_);
        contentFilter_ = std::move(kept);
    };
    const bool takesFlows = configuration.takesFlows();
    if (takesFlows == previous.takesFlows()) {
        settle(std::move(configuration));
        return done(std::nullopt);
    }
    if (!takesFlows) {
        environment_.source.stop();
        settle(std::move(configuration));
        log_->info("the content filter is off: flows pass unfiltered");
        return done(std::nullopt);
    }
    environment_.source.setStance(stance(currentSettings()));
    environment_.source.applySettings([self = shared_from_this(), settle, previous,
                                       configuration = std::move(configuration),
                                       done = std::move(done)](std::optional<FlowSourceError> error) mutable {
        if (error) {
            // Off it stays, and is kept so.
            self->log_->error("cannot turn the content filter on: {}", error->message);
            if (auto kept = self->keepContentFilter(previous)) self->log_->error("{}", *kept);
            return done("cannot turn the filter on: " + error->message);
        }
        settle(std::move(configuration));
        self->log_->info("the content filter is on");
        done(std::nullopt);
    });
}

}  // namespace tolva
