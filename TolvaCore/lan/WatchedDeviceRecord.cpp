/*
 * Ties each field of the record to its JSON key in one table, from which the coding is defined,
 * and instantiates the coding for a list of records.
 */
#include "lan/WatchedDeviceRecord.h"

#include <vector>

#include "json/FieldCoding.h"

namespace tolva {
namespace {

constexpr auto recordFields = JSON::fields<WatchedDeviceRecord>(
    JSON::field("mac", &WatchedDeviceRecord::mac), JSON::field("label", &WatchedDeviceRecord::label),
    JSON::field("watched", &WatchedDeviceRecord::watched), JSON::field("kind", &WatchedDeviceRecord::kind));

}  // namespace
}  // namespace tolva

TOLVA_JSON_DEFINE_CODING(tolva::WatchedDeviceRecord, recordFields);
TOLVA_JSON_INSTANTIATE(std::vector<tolva::WatchedDeviceRecord>);
