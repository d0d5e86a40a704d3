#pragma once

#include <filesystem>

#include "rules/RuleStore.h"

namespace sentora {

// The rules and settings as the shared database holds them, read once when made. Application
// settings keep their defaults.
class DatabaseRuleStore final : public RuleStore {
public:
    // Opens the database at `file`; without one (it cannot be opened or its rules not read) the
    // store works in memory and says why.
    explicit DatabaseRuleStore(const std::filesystem::path& file);
    // The same over an open database, or none.
    explicit DatabaseRuleStore(std::shared_ptr<tolva::TolvaDatabase> database);
    // The shared database where it normally lives.
    static std::unique_ptr<DatabaseRuleStore> openDefault();

    // RuleStore
    std::shared_ptr<tolva::TolvaDatabase> db() const override { return db_; }
    std::optional<std::string> loadError() const override { return loadError_; }
    const std::vector<tolva::Rule>& rules() const override { return rules_; }
    const tolva::FilterSettings& filterSettings() const override { return filterSettings_; }
    void setFilterSettings(tolva::FilterSettings settings) override { filterSettings_ = std::move(settings); }
    const AppSettings& appSettings() const override { return appSettings_; }
    void setAppSettings(AppSettings settings) override { appSettings_ = std::move(settings); }
    Usage& pendingUsage() override { return pendingUsage_; }
    void recordUsage(std::span<const tolva::FlowEvent> events) override;
    void setExtensionClient(ExtensionClient* client) override { client_ = client; }
    void pushRules() override;

private:
    void load();
    void fail(std::string error);

    std::shared_ptr<tolva::TolvaDatabase> db_;
    std::optional<std::string> loadError_;
    std::vector<tolva::Rule> rules_;
    tolva::FilterSettings filterSettings_;
    AppSettings appSettings_;
    Usage usage_;
    Usage pendingUsage_;
    ExtensionClient* client_ = nullptr;
};

}  // namespace sentora
