#pragma once

#include <filesystem>

#include "link/FilterConfigurationStore.h"

namespace sentora {

// The content filter's configuration in a JSON file, for tests and runs without a filter
// service: a missing file reads as the installed filter's configuration (on), one that cannot
// be read or does not decode is a failure, and a save replaces the file whole. Completes at once,
// on the calling thread.
class FileFilterConfigurationStore final : public FilterConfigurationStore {
public:
    explicit FileFilterConfigurationStore(std::filesystem::path file) : file_(std::move(file)) {}

    // FilterConfigurationStore
    void load(Loaded done) override;
    void save(tolva::ContentFilterConfiguration configuration, Saved done) override;

private:
    std::filesystem::path file_;
};

}  // namespace sentora
