/*
 * Defines the JSON form of a standing order by pairing its members, the ids of its rules among
 * them, with their keys.
 */
#include "memory/Preference.h"

#include "json/FieldCoding.h"

namespace {
using tolva::Preference;
using tolva::JSON::field;
constexpr auto preferenceFields = tolva::JSON::fields<Preference>(
    field("id", &Preference::id), field("text", &Preference::text), field("summary", &Preference::summary),
    field("ruleIDs", &Preference::ruleIDs), field("createdAt", &Preference::createdAt));
}  // namespace

TOLVA_JSON_DEFINE_CODING(tolva::Preference, preferenceFields);
