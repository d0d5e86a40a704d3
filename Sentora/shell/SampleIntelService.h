#pragma once

#include "foundation/Date.h"
#include "intel/DestinationJudge.h"
#include "intel/IntelService.h"

namespace sentora {

class ConnectionStore;

// Threat intelligence for still pictures: threat data on, lists that name a few of the sample
// destinations, two apps with known flaws, and the real judgements of the store's destinations.
class SampleIntelService final : public IntelService {
public:
    SampleIntelService(ConnectionStore& connections, tolva::Date now);

    // IntelService
    void start() override {}
    tolva::ThreatAssessment assess(const std::optional<std::string>& name, const std::string& ip) override;
    tolva::RiskReport riskReport(const HostSummary& summary) override;
    std::vector<Finding> findings(std::size_t limit) override;
    std::vector<AppVulns> vulnerableApps() const override;
    bool isTorExit(const std::string& ip) const override { return ip == torExit; }
    bool threatDataEnabled() const override { return true; }
    void setThreatDataEnabled(bool) override {}
    void setAutoBlockThreats(bool) override {}
    Status status() const override;
    void refresh(Done done) override { done ? done() : void(); }
    void scanApps(Done done) override { done ? done() : void(); }

    // The sample's listed destinations, by name, and its Tor exit.
    static const std::vector<std::string>& listedNames();
    static constexpr const char* torExit = "185.220.101.44";

private:
    DestinationJudge::Table table() const;

    ConnectionStore& connections_;
    tolva::Date now_;
    JudgeInputs inputs_;
    DestinationJudge judge_;
};

}  // namespace sentora
