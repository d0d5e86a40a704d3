#pragma once

#include <QLocale>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include "foundation/Date.h"
#include "hosts/Category.h"

namespace sentora {

class RuleStore;
struct HostSummary;

// How the world map words one app-and-destination summary: the line under an app's name, the
// picture's parts, the rows of the side panel and the two cards' texts. Maps for QML; every
// text from outside is plain text in the views.
namespace HostTexts {

// "Looking up website addresses" for name look-ups; else the company, " · " and the name, or
// the name alone (the host, the resolved name or the address).
QString destinationLabel(const HostSummary& host);
// "Sign-in", "App data", "Calls", "Media & content", "Tracking", "Other".
QString kindLabel(tolva::Category category);
// A byte count as files are counted, held to the largest signed 64-bit count.
QString bytes(std::uint64_t count);

// A host row of the side panel: `appKey`, `remote`, `app`, `destination`, `country`, `blocked`,
// `help` and `accessibleName`, and the picture's parts.
QVariantMap row(const HostSummary& host);
// The connection card: the row's texts and `kind` ("allowed", "partlyBlocked", "blocked"),
// `city`, `located`, `lat`, `lon`, `partlyNote`, `reason`, `details` ({label, value}) and the
// local time (`localTime`, `night`).
QVariantMap connectionCard(const HostSummary& host, const RuleStore* rules, tolva::Date now, const QLocale& locale);
// The selected host card: the row's texts and `city`, `reason`, `details` and `canAlwaysAllow`.
QVariantMap selectedCard(const HostSummary& host, const RuleStore* rules, const QLocale& locale);

}  // namespace HostTexts

}  // namespace sentora
