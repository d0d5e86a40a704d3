/*
 * Answers intelligence queries from a small fixed data set, with no download or scan. The
 * constructor fills the judge's inputs once; after that, assessments, risk reports and findings go
 * through the judge, the latter two with a table drawn from the connection store at each call. The
 * status figures and the app flaws are constants.
 */
#include "shell/SampleIntelService.h"

#include "connections/ConnectionStore.h"
#include "intel/AppVulns.h"
#include "intel/Finding.h"

namespace sentora {
namespace {

tolva::CVERecord flaw(const char* id, const char* summary, std::optional<double> score, bool exploited) {
    return {.id = id, .summary = summary, .score = score, .published = "2024-03-12", .knownExploited = exploited};
}

}  // namespace

// The order matters: the constructor lists the first name as malware under two sources and the
// second as phishing under one.
const std::vector<std::string>& SampleIntelService::listedNames() {
    static const std::vector<std::string> names = {"update-check.c2relay.top", "login.account-verify.xyz"};
    return names;
}

// `inputs_` is declared before `judge_`, so it already exists when the judge is given it; the body
// then fills it.
SampleIntelService::SampleIntelService(ConnectionStore& connections, tolva::Date now)
    : connections_(connections), now_(now), judge_(inputs_, tolva::Calendar::current()) {
    ThreatData data;
    data.index.insertDomain(listedNames()[0], "urlhaus", tolva::ThreatCategory::malware);
    data.index.insertDomain(listedNames()[0], "threatfox", tolva::ThreatCategory::malware);
    data.index.insertDomain(listedNames()[1], "phishing-army", tolva::ThreatCategory::phishing);
    data.torExits = std::unordered_set<std::string>{torExit};
    // The data is moved into a const object here, so every entry has to be inserted before this
    // line.
    inputs_.data = std::make_shared<const ThreatData>(std::move(data));
    // The map key repeats the record's appKey; keep the two the same.
    inputs_.vulnerabilities["system:firefox-esr"] = {
        .appKey = "system:firefox-esr",
        .app = {.signingID = "firefox-esr", .path = "/usr/bin/firefox-esr", .isPlatformBinary = true},
        .bundleID = "firefox-esr",
        .version = "115.9.0esr",
        .cves = {flaw("CVE-2024-29943",
                      "An attacker could perform an out-of-bounds read or write on a JavaScript object.", 9.8, true),
                 flaw("CVE-2024-2608", "An integer overflow in the handling of HTML attributes.", 8.8, false),
                 flaw("CVE-2024-2612", "A use-after-free in window scripting.", std::nullopt, false)},
        .checked = now};
    inputs_.vulnerabilities["system:vlc"] = {
        .appKey = "system:vlc",
        .app = {.signingID = "vlc", .path = "/usr/bin/vlc", .isPlatformBinary = true},
        .bundleID = "vlc",
        .version = "3.0.18",
        .cves = {flaw("CVE-2023-47359", "A heap overflow in the MMS stream module.", 7.8, false),
                 flaw("CVE-2023-47360", "An integer underflow in the MMS stream module.", 7.0, false)},
        .checked = now};
}

DestinationJudge::Table SampleIntelService::table() const {
    return {.hosts = connections_.hosts(), .revision = connections_.hostsRevision(), .clipboardChange = std::nullopt};
}

tolva::ThreatAssessment SampleIntelService::assess(const std::optional<std::string>& name, const std::string& ip) {
    return judge_.assess(name, ip);
}

tolva::RiskReport SampleIntelService::riskReport(const HostSummary& summary) {
    // The store's current entry for the key is preferred, since the caller's summary may be older;
    // when the store has no such host, the passed summary is judged instead.
    const auto* live = connections_.host(summary.key);
    return judge_.riskReport(live ? *live : summary, table());
}

std::vector<Finding> SampleIntelService::findings(std::size_t limit) { return judge_.findings(limit, table(), 0); }

std::vector<AppVulns> SampleIntelService::vulnerableApps() const {
    std::vector<AppVulns> apps;
    // Copies the records, so the sort below leaves `inputs_` as it is.
    for (const auto& [key, vulns] : inputs_.vulnerabilities) apps.push_back(vulns);
    std::ranges::sort(apps, AppVulns::showsBefore);
    return apps;
}

// Fixed figures, not counts of the entries above: two domains are indexed, yet 148,213 are
// reported. The last update always lies 10,800 seconds, three hours, before the time given to the
// constructor.
IntelService::Status SampleIntelService::status() const {
    return {.domainCount = 148'213,
            .addressCount = 2'431,
            .torExitCount = 1'204,
            .proxyRangeCount = 3'120,
            .exploitedCount = 1'187,
            .lastUpdate = now_.addingSeconds(-3 * 3600),
            .lastError = std::nullopt,
            .updating = false,
            .scanningApps = false,
            .safeBrowsingKeyStored = true};
}

}  // namespace sentora
