#include "FuzzTarget.h"
#include "flow/FlowEvent.h"
#include "json/JSON.h"
#include "prompts/PromptRequest.h"
#include "rules/Rule.h"
#include "settings/FilterSettings.h"
#include "wifi/WiFiTrustStore.h"

namespace {

// A record read from outside bytes writes out, and what it writes reads back and writes alike.
template <class Record>
void roundTrip(std::span<const std::uint8_t> input) {
    const auto record = tolva::JSON::decode<Record>(input);
    if (!record) return;
    const auto written = tolva::JSON::encodeOrError(*record);
    tolva::fuzz::require(written.has_value(), "a decoded record encodes");
    const auto again = tolva::JSON::decode<Record>(*written);
    tolva::fuzz::require(again && tolva::JSON::encode(*again) == *written, "a record reads back as itself");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tolva;
    const auto input = fuzz::bytes(data, size);
    roundTrip<Rule>(input);
    roundTrip<FlowEvent>(input);
    roundTrip<FilterSettings>(input);
    roundTrip<PromptRequest>(input);
    roundTrip<std::vector<Rule>>(input);
    roundTrip<WiFiTrustStore>(input);
    return 0;
}
