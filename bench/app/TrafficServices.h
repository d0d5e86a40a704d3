#pragma once

#include <unistd.h>

#include <QProcess>
#include <QStringList>
#include <expected>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>

#include "database/TolvaDatabase.h"
#include "link/LinkExtensionClient.h"
#include "rules/RuleStore.h"
#include "scheduling/GuiQueue.h"
#include "shell/StandInServices.h"
#include "support/TestPaths.h"

namespace sentora {

// The running program's services, with its link going to the filter daemon a benchmark started
// and a rule store of its own (which the benchmark sets to let every undecided flow through).
class TrafficServices final : public StandInServices {
public:
    TrafficServices(std::filesystem::path socket, std::filesystem::path database, Scheduler& scheduler)
        : socket_(std::move(socket)), database_(std::move(database)), scheduler_(scheduler) {}

    std::unique_ptr<ExtensionClient> makeExtensionClient() override {
        return std::make_unique<LinkExtensionClient>(
            LinkExtensionClient::Configuration{
                .socketPath = socket_, .filter = tolva::platform::PeerRequirement(TOLVA_FILTER_PROGRAM, getuid())},
            scheduler_, std::make_shared<QtGuiQueue>());
    }
    std::unique_ptr<RuleStore> makeRuleStore(const Scheduler& clock) override {
        return std::make_unique<RuleStore>(RuleStore::Opened::at(database_), RuleStore::Machine::current(), clock);
    }

private:
    std::filesystem::path socket_;
    std::filesystem::path database_;
    Scheduler& scheduler_;
};

// Stores, in the database at `database`, filter settings that let every undecided flow through
// without asking; the database's error when it could not (a figure taken with prompts asked
// instead would look like a slow filter).
inline std::expected<void, tolva::DatabaseError> allowUndecidedSilently(const std::filesystem::path& database) {
    auto opened = tolva::TolvaDatabase::open(database);
    if (!opened) return std::unexpected(opened.error());
    auto settings = (*opened)->filterSettings();
    if (!settings) return std::unexpected(settings.error());
    settings->setMode(tolva::FilterSettings::Mode::silentAllow);
    return (*opened)->saveFilterSettings(*settings);
}

// Starts `program` with the filter's shared and link folders at `shared`, its output dropped.
inline void startWithFolder(QProcess& process, const std::filesystem::path& shared, const QString& program,
                            const QStringList& arguments) {
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert("TOLVA_GROUP_DIR", QString::fromStdString(shared.string()));
    environment.insert("TOLVA_LINK_DIR", QString::fromStdString(shared.string()));
    process.setProcessEnvironment(environment);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(program, arguments);
}

// CPU seconds another process has used, user and system; 0 once it is gone.
inline double processSecondsOf(long pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    const std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const auto end = text.rfind(')');
    if (end == std::string::npos) return 0;
    // Fields from the third on, after the program's name: utime and stime are the 14th and 15th.
    std::istringstream fields(text.substr(end + 2));
    std::string field;
    double ticks = 0;
    for (int index = 3; fields >> field && index <= 15; ++index) {
        if (index >= 14) ticks += std::stod(field);
    }
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

}  // namespace sentora
