#include "FuzzTarget.h"
#include "capture/CaptureSession.h"
#include "flow/FlowEvent.h"
#include "json/JSONDocument.h"
#include "prompts/PromptAnswer.h"
#include "prompts/PromptRequest.h"
#include "rules/Rule.h"
#include "settings/ContentFilterConfiguration.h"
#include "settings/FilterSettings.h"
#include "wifi/WiFiTrustStore.h"

namespace {

// What the reader takes straight from the bytes, the library's document reads alike.
template <class Record>
void readerAgreesWithTheDocument(std::span<const std::uint8_t> input) {
    using namespace tolva;
    JSON::Reader reader(input);
    std::optional<Record> read;
    try {
        read = JSON::readWith<Record>(reader);
        reader.finish();
    } catch (const JSON::Reader::Unreadable&) {
        return;
    }
    const auto document = JSON::parse(input);
    fuzz::require(document.has_value(), "the reader takes only what the library parses");
    const auto decoded = JSON::Coding<Record>::decode(*document);
    fuzz::require(decoded && JSON::encode(*decoded) == JSON::encode(*read), "the reader reads as the document");
}

// A record read from outside bytes writes out, and what it writes reads back and writes alike.
template <class Record>
void roundTrip(std::span<const std::uint8_t> input) {
    readerAgreesWithTheDocument<Record>(input);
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
    roundTrip<std::vector<FlowEvent>>(input);
    roundTrip<FilterSettings>(input);
    roundTrip<ContentFilterConfiguration>(input);
    roundTrip<PromptRequest>(input);
    roundTrip<PromptAnswer>(input);
    roundTrip<std::vector<Rule>>(input);
    roundTrip<WiFiTrustStore>(input);
    roundTrip<std::vector<CaptureSession>>(input);
    return 0;
}
