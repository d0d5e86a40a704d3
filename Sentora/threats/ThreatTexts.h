#pragma once

#include <QLocale>
#include <QString>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "connections/HostSummary.h"
#include "foundation/Date.h"
#include "intel/AppVulns.h"
#include "risk/RiskReport.h"

// The words and colours of the Threats page's small views: the risk pill, the threat card's
// verdict, the vulnerable-app row and the card of usage data leaving Europe.
namespace sentora::ThreatTexts {

// Flaws a vulnerable-app row lists when opened; its counts count them all.
inline constexpr std::size_t listedFlaws = 15;
// Rows the Europe card shows.
inline constexpr std::size_t europeRows = 8;

// "Suspicious combination · 62".
std::string riskPillText(const tolva::RiskReport& report, const QLocale& locale);
// The level's tint: green, lilac, amber or red of the theme, as "#RRGGBB".
QString riskTint(tolva::RiskReport::Level level);

// The threat card's capsule: "blocked" for a denied destination, else "flagged".
QString cardVerdict(const HostSummary& host);

// "Firefox 115.9.0esr".
std::string vulnerableAppTitle(const AppVulns& vulns);
// "3 known security flaws. Update when you can.", or with the exploited count and "Update it
// soon." once attackers use one.
std::string flawCountSentence(const AppVulns& vulns);
// One decimal in the locale's form ("7.0", "7,5"); an en dash without a score.
QString scoreText(const std::optional<double>& score, const QLocale& locale);

// Day, abbreviated month, hour and minute in the locale's form ("14 Nov 22:13"): the times of a
// story and of the sheet's sightings.
QString dayAndTime(tolva::Date date, const QLocale& locale);

// The five counters of the threat data card, as {title, symbol}, in order.
std::vector<std::pair<std::string, std::string>> counterChips(std::size_t domains, std::size_t addresses,
                                                              std::size_t torExits, std::size_t proxyRanges,
                                                              std::size_t exploited);
// Whether chips of these widths fit in one row of `available` points, `spacing` apart.
bool fitsOneRow(std::span<const double> widths, double spacing, double available);
// The key button: "Replace" once a key is stored, else "Save".
std::string keyButtonTitle(bool keyStored);

// A tracking destination whose country has no privacy law equivalent to the EU's.
bool sendsUsageDataOutsideEurope(const HostSummary& host);
// Those destinations, in the table's order.
std::vector<const HostSummary*> usageDataLeavingEurope(std::span<const HostSummary> hosts);

}  // namespace sentora::ThreatTexts
