/*
 * Turns risk reports, host summaries and flaw data into the words, colours and symbols that views
 * show. The functions keep no state: numbers and dates follow the locale passed in, while
 * sentences and chip titles go through the localization helpers. The last two pick out hosts by
 * the framework mapping rather than by a country list here.
 */
#include "threats/ThreatTexts.h"

#include <QDateTime>
#include <algorithm>

#include "foundation/Localization.h"
#include "locale/LocaleFormat.h"
#include "naming/FriendlyAppName.h"
#include "risk/FrameworkMapping.h"

namespace sentora::ThreatTexts {

std::string riskPillText(const tolva::RiskReport& report, const QLocale& locale) {
    return tolva::title(report.level) + " \u00B7 " + locale.toString(report.score).toStdString();
}

QString riskTint(tolva::RiskReport::Level level) {
    switch (level) {
        case tolva::RiskReport::Level::low: return "#34D399";
        case tolva::RiskReport::Level::elevated: return "#C4B5FD";
        case tolva::RiskReport::Level::high: return "#FBBF24";
        // Leaves the switch for the shared return, so a value outside the named levels gets the
        // critical red as well.
        case tolva::RiskReport::Level::critical: break;
    }
    return "#FF4D6D";
}

QString cardVerdict(const HostSummary& host) { return host.verdict == tolva::Action::deny ? "blocked" : "flagged"; }

std::string vulnerableAppTitle(const AppVulns& vulns) {
    return tolva::FriendlyAppName::name(vulns.app) + " " + vulns.version;
}

// The exploited count picks the sentence: 3 flaws with none exploited ask for an update when
// convenient, 3 with 1 exploited give both numbers and ask for it soon.
std::string flawCountSentence(const AppVulns& vulns) {
    const auto count = static_cast<long long>(vulns.cves.size());
    const auto exploited = static_cast<long long>(vulns.exploitedCount());
    if (exploited == 0) return tolva::localizedFormat("%lld known security flaws. Update when you can.", {count});
    return tolva::localizedFormat("%lld known security flaws, %lld already used by attackers. Update it soon.",
                                  {count, exploited});
}

QString scoreText(const std::optional<double>& score, const QLocale& locale) {
    return score ? locale.toString(*score, 'f', 1) : QStringLiteral("\u2013");
}

QString dayAndTime(tolva::Date date, const QLocale& locale) {
    // The date holds seconds, Qt wants milliseconds; the cast drops any fraction of a millisecond.
    // The result is in the system's local time.
    const auto when = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(date.secondsSince1970 * 1000));
    // The locale's short time without seconds, where its short form has them.
    auto clock = locale.timeFormat(QLocale::ShortFormat);
    // "HH:mm:ss" becomes "HH:mm". The separator goes with the seconds, so none is left dangling.
    for (const auto* seconds : {":ss", ".ss"}) clock.remove(QString::fromLatin1(seconds));
    return locale.toString(when.date(), "d MMM") + " " + locale.toString(when.time(), clock);
}

std::vector<std::pair<std::string, std::string>> counterChips(std::size_t domains, std::size_t addresses,
                                                              std::size_t torExits, std::size_t proxyRanges,
                                                              std::size_t exploited) {
    const auto chip = [](const char* key, std::size_t count, const char* symbol) {
        return std::pair(tolva::localizedFormat(key, {static_cast<long long>(count)}), std::string(symbol));
    };
    return {chip("%lld websites", domains, "globe"), chip("%lld addresses", addresses, "number"),
            chip("%lld Tor exits", torExits, "point.3.connected.trianglepath.dotted"),
            chip("%lld proxy ranges", proxyRanges, "arrow.triangle.branch"),
            chip("%lld exploited flaws", exploited, "ladybug")};
}

bool fitsOneRow(std::span<const double> widths, double spacing, double available) {
    double total = 0;
    for (const double width : widths) total += width;
    // Gaps lie only between chips: widths 80, 60 and 70 with spacing 8 need 210 + 16 = 226. The
    // check for empty keeps the unsigned size() - 1 from wrapping round; no chips need 0.
    if (!widths.empty()) total += spacing * static_cast<double>(widths.size() - 1);
    return total <= available;
}

std::string keyButtonTitle(bool keyStored) { return tolva::localized(keyStored ? "Replace" : "Save"); }

bool sendsUsageDataOutsideEurope(const HostSummary& host) {
    // A host whose country is unknown is not counted as sending data out.
    if (host.category != tolva::Category::telemetry || !host.geo || !host.geo->country) return false;
    // Category, port, protocol and the remaining arguments are fixed, so among telemetry hosts the
    // country alone decides the answer.
    const auto refs = tolva::FrameworkMapping::refs(tolva::Category::telemetry, std::nullopt, host.geo->country, 443,
                                                    tolva::NetProto::tcp, 0, 0);
    return std::ranges::find(refs, tolva::FrameworkRef::cnilTransfer()) != refs.end();
}

// The pointers lead into the caller's hosts, so they hold only while that storage stays alive and
// in place.
std::vector<const HostSummary*> usageDataLeavingEurope(std::span<const HostSummary> hosts) {
    std::vector<const HostSummary*> leaving;
    for (const auto& host : hosts) {
        if (sendsUsageDataOutsideEurope(host)) leaving.push_back(&host);
    }
    return leaving;
}

}  // namespace sentora::ThreatTexts
