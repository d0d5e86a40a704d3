/*
 * Builds the configuration a new filter service starts with and ties the record's members to their
 * JSON keys.
 */
#include "settings/ContentFilterConfiguration.h"

#include "json/FieldCoding.h"

namespace tolva {

// The provider has to be present, since filterEnabled() requires it besides `isEnabled`. A default
// Provider asks for sockets, so takesFlows() is true as well.
ContentFilterConfiguration ContentFilterConfiguration::installed() {
    return {.providerConfiguration = Provider{}, .localizedDescription = "Sentora", .isEnabled = true};
}

namespace {

constexpr auto providerFields = JSON::fields<ContentFilterConfiguration::Provider>(
    JSON::field("filterSockets", &ContentFilterConfiguration::Provider::filterSockets),
    JSON::field("filterPackets", &ContentFilterConfiguration::Provider::filterPackets));

constexpr auto configurationFields = JSON::fields<ContentFilterConfiguration>(
    JSON::field("providerConfiguration", &ContentFilterConfiguration::providerConfiguration),
    JSON::field("localizedDescription", &ContentFilterConfiguration::localizedDescription),
    JSON::field("isEnabled", &ContentFilterConfiguration::isEnabled));

}  // namespace

}  // namespace tolva

// Placed outside the namespace, hence the qualified names; the field tables must be defined above.
TOLVA_JSON_DEFINE_CODING(tolva::ContentFilterConfiguration::Provider, tolva::providerFields);
TOLVA_JSON_DEFINE_CODING(tolva::ContentFilterConfiguration, tolva::configurationFields);
