#pragma once

#include <set>
#include <string>
#include <vector>

#include "connections/DNSNames.h"
#include "connections/HostSummary.h"
#include "risk/RiskReport.h"
#include "threats/ThreatAssessment.h"

// The technical details of the investigation sheet, row by row: the network, the connection,
// what protocol inspection saw, the framework entries the warning signs cite, the threat lists
// checked and the outside look-up links.
namespace sentora::InvestigationDetails {

struct Row {
    std::string label;  // localized
    std::string value;
    friend bool operator==(const Row&, const Row&) = default;
};

struct Link {
    std::string name;
    std::string url;
    friend bool operator==(const Link&, const Link&) = default;
};

struct FeedRow {
    std::string label;    // "URLhaus malware hosts (abuse.ch)"
    std::string infoURL;  // empty when the feed's page is no address
    bool listed = false;
    friend bool operator==(const FeedRow&, const FeedRow&) = default;
};

std::vector<Row> network(const HostSummary& host, bool torExit, bool openProxy);
std::vector<Row> connection(const HostSummary& host, const std::set<std::string>& dnsNames);
// Only the rows whose source holds something; empty for an empty digest.
std::vector<Row> inspection(const tolva::InspectionDigest& digest);
// Each framework entry once (the first of each framework and code), in factor order.
std::vector<Link> frameworkLinks(const tolva::RiskReport& report);
// One row per built-in feed, in catalogue order.
std::vector<FeedRow> listsChecked(const tolva::ThreatAssessment& assessment);
std::vector<Link> lookUpLinks(const HostSummary& host);

// The destination's names: what the resolver answered for its address, then its own names.
std::set<std::string> dnsNames(const HostSummary& host, const DNSNames& byAddress);

}  // namespace sentora::InvestigationDetails
