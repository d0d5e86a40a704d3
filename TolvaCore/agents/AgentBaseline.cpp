/*
 * Learns which destinations an agent contacts and how much it uploads in a clock hour, then
 * signals what departs from that. observe moves the hour window on, files the host under its key,
 * and checks the hour's total against a threshold taken from the peak so far. Both signals are
 * held back during the learning period. approve adds to the same table, which trimDestinations
 * keeps within its limit, and the field tables at the end let the state be carried as JSON.
 */
#include "agents/AgentBaseline.h"

#include <algorithm>
#include <cmath>

#include "foundation/Unicode.h"
#include "hosts/DomainName.h"
#include "json/FieldCoding.h"

namespace tolva {
namespace {

// Only dots and numeric characters: an IPv4 literal, or nothing at all.
bool looksLikeIPv4Literal(std::string_view key) {
    std::string withoutDots;
    std::ranges::copy_if(key, std::back_inserter(withoutDots), [](char c) { return c != '.'; });
    // An empty key also ends here as true, so destinationKey returns it unchanged and callers can
    // drop it.
    return withoutDots.empty() || unicode::isAllNumeric(withoutDots);
}

Date clockHourOf(Date date) {
    // floor also rounds down before 1970, where truncation would pick the later hour.
    return Date{std::floor(date.secondsSince1970 / AgentBaseline::hourLength) * AgentBaseline::hourLength};
}

}  // namespace

AgentBaseline::AgentBaseline(std::string agent, Date now)
    : agentID(std::move(agent)), started(now), hourStart(clockHourOf(now)) {}

std::string AgentBaseline::destinationKey(std::string_view host) {
    const std::string lowered = unicode::lowercased(host);
    std::string_view key = lowered;
    while (key.starts_with('.')) key.remove_prefix(1);
    while (key.ends_with('.')) key.remove_suffix(1);
    if (isAddressKey(key)) return std::string(key);
    return DomainName::registrable(key);
}

bool AgentBaseline::isAddressKey(std::string_view key) {
    // Any colon counts as IPv6, so a host passed with a port would be kept whole as an address.
    return key.find(':') != std::string_view::npos || looksLikeIPv4Literal(key);
}

std::vector<AgentSignal> AgentBaseline::observe(std::string_view host, std::int64_t bytes, Date now) {
    // Comes first, so these bytes are not added to an hour that is already over.
    rollHour(now);
    std::vector<AgentSignal> signals;
    std::string key = destinationKey(host);
    if (key.empty()) return signals;
    const std::int64_t sent = std::max<std::int64_t>(bytes, 0);

    if (const auto known = destinations.find(key); known != destinations.end()) {
        known->second.lastSeen = std::max(known->second.lastSeen, now);
        known->second.bytesOut += sent;
    } else {
        // The signal needs the key before emplace moves it away.
        if (!isLearning(now)) signals.push_back(AgentSignal::newDestination(key));
        destinations.emplace(std::move(key), Destination{now, now, sent, false});
        trimDestinations();
    }

    hourUpload += sent;
    // The bytes were added even while learning, so the peak is learned too; flaggedHour limits the
    // signal to one per hour.
    if (flaggedHour || isLearning(now)) return signals;
    if (hourUpload >= spikeThreshold()) {
        flaggedHour = true;
        signals.push_back(AgentSignal::uploadSpike(hourUpload, peakHourlyUpload));
    }
    return signals;
}

void AgentBaseline::approve(std::string_view host, Date now) {
    std::string key = destinationKey(host);
    if (key.empty()) return;
    if (const auto known = destinations.find(key); known != destinations.end()) {
        // lastSeen is left alone, so approval does not protect an entry from being trimmed.
        known->second.approved = true;
        return;
    }
    destinations.emplace(std::move(key), Destination{now, now, 0, true});
    trimDestinations();
}

std::optional<std::vector<std::string>> AgentBaseline::knownDestinations(Date now) const {
    if (isLearning(now)) return std::nullopt;
    const Date cutoff = started.addingSeconds(learningPeriod);
    std::vector<std::string> keys;
    for (const auto& [key, destination] : destinations) {
        // A destination first seen after the learning period counts as known only once approved.
        if (destination.approved || destination.firstSeen < cutoff) keys.push_back(unicode::canonicallyComposed(key));
    }
    // UTF-8 bytes sort in the order of their scalar values.
    std::ranges::sort(keys);
    return keys;
}

double AgentBaseline::learningProgress(Date now) const {
    return std::clamp(now.secondsSince(started) / learningPeriod, 0.0, 1.0);
}

// While the peak is still 0 the floor alone decides.
std::int64_t AgentBaseline::spikeThreshold() const { return std::max(spikeFactor * peakHourlyUpload, spikeFloor); }

void AgentBaseline::rollHour(Date now) {
    const Date bucket = clockHourOf(now);
    if (bucket <= hourStart) return;  // the same hour, or a clock that went back
    // A flagged hour does not raise the peak, or one spike would lift the threshold for the next.
    if (!flaggedHour) peakHourlyUpload = std::max(peakHourlyUpload, hourUpload);
    hourStart = bucket;
    hourUpload = 0;
    flaggedHour = false;
}

void AgentBaseline::trimDestinations() {
    if (destinations.size() <= maxDestinations) return;
    using Entry = std::map<std::string, Destination>::iterator;
    std::vector<Entry> entries;
    entries.reserve(destinations.size());
    for (auto it = destinations.begin(); it != destinations.end(); ++it) entries.push_back(it);
    const std::size_t excess = destinations.size() - maxDestinations;
    // Ties go by key, so the same table always loses the same entries.
    std::ranges::nth_element(entries, entries.begin() + static_cast<std::ptrdiff_t>(excess), [](Entry a, Entry b) {
        return std::tie(a->second.lastSeen, a->first) < std::tie(b->second.lastSeen, b->first);
    });
    // After nth_element the first `excess` entries are the least recently seen, in no set order;
    // erasing one map iterator leaves the others valid.
    for (std::size_t i = 0; i < excess; ++i) destinations.erase(entries[i]);
}

namespace {

constexpr auto destinationFields =
    JSON::fields<AgentBaseline::Destination>(JSON::field("firstSeen", &AgentBaseline::Destination::firstSeen),
                                             JSON::field("lastSeen", &AgentBaseline::Destination::lastSeen),
                                             JSON::field("bytesOut", &AgentBaseline::Destination::bytesOut),
                                             JSON::field("approved", &AgentBaseline::Destination::approved));

// The open hour is included, so a baseline read back mid-hour keeps its count and does not signal
// the same spike twice.
constexpr auto baselineFields = JSON::fields<AgentBaseline>(
    JSON::field("agentID", &AgentBaseline::agentID), JSON::field("started", &AgentBaseline::started),
    JSON::field("destinations", &AgentBaseline::destinations),
    JSON::field("peakHourlyUpload", &AgentBaseline::peakHourlyUpload),
    JSON::field("hourStart", &AgentBaseline::hourStart), JSON::field("hourUpload", &AgentBaseline::hourUpload),
    JSON::field("flaggedHour", &AgentBaseline::flaggedHour));

}  // namespace
}  // namespace tolva

TOLVA_JSON_DEFINE_CODING(tolva::AgentBaseline::Destination, tolva::destinationFields);
TOLVA_JSON_DEFINE_CODING(tolva::AgentBaseline, tolva::baselineFields);
TOLVA_JSON_INSTANTIATE(tolva::AgentBaselines);
