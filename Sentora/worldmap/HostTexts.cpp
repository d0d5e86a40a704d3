#include "worldmap/HostTexts.h"

#include <QDateTime>
#include <QStringList>
#include <algorithm>
#include <limits>

#include "activity/ActivitySort.h"
#include "activity/DestinationTexts.h"
#include "connections/HostSummary.h"
#include "foundation/ByteCount.h"
#include "foundation/RawValue.h"
#include "geo/ArcStyle.h"
#include "globe/GlobeTheme.h"
#include "hosts/HostPicture.h"
#include "kit/QtText.h"
#include "naming/ConnectionFilter.h"
#include "rules/RuleStore.h"
#include "worldmap/LocalTime.h"

namespace sentora::HostTexts {
namespace {

QVariantMap detail(const QString& label, const QString& value) { return {{"label", label}, {"value", value}}; }

QString timeOf(tolva::Date date, const QLocale& locale) {
    const auto seconds = static_cast<qint64>(date.secondsSince1970);
    return locale.toString(QDateTime::fromSecsSinceEpoch(seconds).time(), QLocale::ShortFormat);
}

QString addressText(const HostSummary& host) {
    return text(host.ip) + QStringLiteral(" \u00B7 ") + text(std::string(tolva::rawValue(host.proto))).toUpper() + ' ' +
           QString::number(host.port);
}

QString traffic(const HostSummary& host) {
    return QStringLiteral("\u2193 ") + bytes(host.bytesIn) + QStringLiteral("  \u2191 ") + bytes(host.bytesOut);
}

QString kindOf(const HostSummary& host) {
    switch (tolva::ArcStyle::kind(host.verdict, host.blockedCount)) {
        case tolva::ArcStyle::Kind::blocked: return QStringLiteral("blocked");
        case tolva::ArcStyle::Kind::partlyBlocked: return QStringLiteral("partlyBlocked");
        case tolva::ArcStyle::Kind::allowed: break;
    }
    return QStringLiteral("allowed");
}

QString reasonOf(const HostSummary& host, const RuleStore* rules) {
    if (rules == nullptr) return {};
    const auto reason = rules->blockReason(host.lastRuleID);
    return reason ? text(*reason) : QString();
}

}  // namespace

QString destinationLabel(const HostSummary& host) {
    if (tolva::ConnectionFilter::isDNSPort(host.port)) return QObject::tr("Looking up website addresses");
    const std::string& name = host.host ? *host.host : host.resolvedHost ? *host.resolvedHost : host.ip;
    const auto company = host.companyName();
    return company ? text(*company) + QStringLiteral(" \u00B7 ") + text(name) : text(name);
}

QString kindLabel(tolva::Category category) { return QObject::tr(kindOfTrafficLabel(category)); }

QString bytes(std::uint64_t count) {
    constexpr auto largest = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    return text(tolva::fileSizeText(std::min(count, largest)));
}

QVariantMap row(const HostSummary& host) {
    const QString app = text(DestinationTexts::appName(host));
    const QString destination = destinationLabel(host);
    const QString total = bytes(host.totalBytes());
    const bool blocked = host.verdict == tolva::Action::deny;
    QVariantMap made = hostPicture(host);
    QString accessible = QObject::tr("%1 to %2, %3, %4").arg(app, destination, kindLabel(host.category), total);
    if (blocked) accessible += QObject::tr(", blocked");
    made.insert({{"appKey", text(host.key.appKey)},
                 {"remote", text(host.key.remote)},
                 {"app", app},
                 {"destination", destination},
                 {"country", text(host.geo && host.geo->country ? *host.geo->country : std::string())},
                 {"blocked", blocked},
                 {"help", text(host.title()) + QStringLiteral(" \u00B7 ") + total},
                 {"accessibleName", accessible}});
    return made;
}

QVariantMap connectionCard(const HostSummary& host, const RuleStore* rules, tolva::Date now, const QLocale& locale) {
    QVariantMap made = row(host);
    made.insert("kind", kindOf(host));
    made.insert("city", text(host.geo && host.geo->city ? *host.geo->city : std::string()));
    made.insert("located", host.geo.has_value());
    if (host.geo) {
        const LocalTime there = LocalTime::at(host.geo->coord.lat, host.geo->coord.lon, now, locale);
        made.insert("localTime", QObject::tr("About %1 there").arg(there.hour));
        made.insert("night", there.night);
    }
    if (kindOf(host) == QStringLiteral("partlyBlocked")) {
        made.insert("partlyNote", QObject::tr("Some of its connections were blocked (%1).").arg(host.blockedCount));
    }
    made.insert("reason", reasonOf(host, rules));
    const std::string& name = host.host ? *host.host : host.resolvedHost ? *host.resolvedHost : std::string();
    const auto company = host.companyName();
    const QString owner = company                        ? text(*company)
                          : host.geo && host.geo->asnOrg ? text(*host.geo->asnOrg)
                                                         : QObject::tr("Unknown");
    made.insert("details", QVariantList{
                               detail(QObject::tr("Destination"), name.empty() ? QStringLiteral("\u2014") : text(name)),
                               detail(QObject::tr("IP \u00B7 port"), addressText(host)),
                               detail(QObject::tr("Company"), owner),
                               detail(QObject::tr("Category"), kindLabel(host.category)),
                               detail(QObject::tr("Traffic"), traffic(host)),
                               detail(QObject::tr("Seen"), timeOf(host.firstSeen, locale) + QStringLiteral(" \u2013 ") +
                                                               timeOf(host.lastSeen, locale)),
                           });
    return made;
}

QVariantMap selectedCard(const HostSummary& host, const RuleStore* rules, const QLocale& locale) {
    QVariantMap made = row(host);
    made.insert("city", text(host.geo && host.geo->city ? *host.geo->city : std::string()));
    made.insert("reason", reasonOf(host, rules));
    made.insert("canAlwaysAllow", host.verdict != tolva::Action::deny);
    QVariantList details{detail(QObject::tr("Address"), addressText(host)),
                         detail(QObject::tr("Kind"), kindLabel(host.category))};
    if (tolva::ConnectionFilter::isDNSPort(host.port) && host.lookups && !host.lookups->empty()) {
        QStringList names;
        for (std::size_t i = 0; i < host.lookups->size() && i < 8; ++i) names.append(text((*host.lookups)[i]));
        details.append(detail(QObject::tr("Looked up"), names.join(QStringLiteral(", "))));
    }
    if (const auto company = host.companyName()) details.append(detail(QObject::tr("Company"), text(*company)));
    details.append(detail(QObject::tr("Traffic"), traffic(host)));
    details.append(detail(QObject::tr("Flows"),
                          host.blockedCount < 1
                              ? QObject::tr("%1 open").arg(host.openFlows)
                              : QObject::tr("%1 open, %2 blocked").arg(host.openFlows).arg(host.blockedCount)));
    details.append(detail(QObject::tr("First seen"), timeOf(host.firstSeen, locale)));
    made.insert("details", details);
    return made;
}

}  // namespace sentora::HostTexts
