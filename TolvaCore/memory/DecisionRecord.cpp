/*
 * Turns a flow and the decision about it into a record, puts the record into words for its
 * embedding, and defines its JSON form. The record takes over the values it needs from the
 * features, so it can be kept, described and compared without the flow.
 */
#include "memory/DecisionRecord.h"

#include "autopilot/FlowFeatures.h"
#include "autopilot/HostConcepts.h"
#include "foundation/Text.h"
#include "hosts/HostInput.h"
#include "json/FieldCoding.h"

namespace tolva {

DecisionRecord DecisionRecord::make(const FlowFeatures& features, std::string appName, bool blocked, Source source,
                                    Date date, double weight, UUID id) {
    DecisionRecord record;
    record.id = id;
    record.date = date;
    record.appKey = features.appKey;
    record.appName = std::move(appName);
    // Normalised by the same function that AutopilotBrain applies to a new flow's host; in another
    // form the two would not compare equal and the exact match would be lost.
    if (features.host) record.host = HostInput::normalizedHost(*features.host);
    record.domain = features.domain();
    record.brand = features.brand;
    record.category = features.category;
    // The order matters: text() writes the concepts in this sequence, and the equality of records
    // compares them element by element.
    record.concepts = features.concepts().sorted();
    record.country = features.country;
    record.port = features.port;
    record.hour = features.hour;
    record.isSigned = features.isSigned;
    record.blocked = blocked;
    record.source = source;
    record.weight = weight;
    record.network = features.network.id;
    return record;
}

// Builds the parts in a fixed order and skips the absent ones, so records with the same facts give
// the same text. A record at hour 3 on port 443 ends in "port 443 · night".
std::string DecisionRecord::text() const {
    std::vector<std::string> parts;
    parts.push_back("app " + appName + " (" + appKey + ")");
    if (host) parts.push_back("host " + text::joined(HostConcepts::tokens(*host), " "));
    if (domain) parts.push_back("domain " + *domain);
    if (brand) parts.push_back("company " + *brand);
    parts.push_back("category " + std::string(rawValue(category)));
    if (!concepts.empty()) {
        std::vector<std::string> names;
        for (const HostConcept c : concepts) names.emplace_back(rawValue(c));
        parts.push_back("purpose " + text::joined(names, " "));
    }
    if (country) parts.push_back("country " + *country);
    parts.push_back("port " + std::to_string(port));
    // Hours 0 to 5 are night and the rest day, so nearby hours mostly leave the text unchanged.
    parts.emplace_back(hour < 6 ? "night" : "day");
    return text::joined(parts, " \u00B7 ");
}

}  // namespace tolva

namespace {
using tolva::DecisionRecord;
using tolva::JSON::field;
// Pairs each member with its JSON key. A renamed key no longer matches the key in records written
// before, and a new member needs its own entry here.
constexpr auto decisionRecordFields = tolva::JSON::fields<DecisionRecord>(
    field("id", &DecisionRecord::id), field("date", &DecisionRecord::date), field("appKey", &DecisionRecord::appKey),
    field("appName", &DecisionRecord::appName), field("host", &DecisionRecord::host),
    field("domain", &DecisionRecord::domain), field("brand", &DecisionRecord::brand),
    field("category", &DecisionRecord::category), field("concepts", &DecisionRecord::concepts),
    field("country", &DecisionRecord::country), field("port", &DecisionRecord::port),
    field("hour", &DecisionRecord::hour), field("isSigned", &DecisionRecord::isSigned),
    field("blocked", &DecisionRecord::blocked), field("source", &DecisionRecord::source),
    field("weight", &DecisionRecord::weight), field("network", &DecisionRecord::network));
}  // namespace

TOLVA_JSON_DEFINE_CODING(tolva::DecisionRecord, decisionRecordFields);
