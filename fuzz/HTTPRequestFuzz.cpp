#include "FuzzTarget.h"
#include "inspection/HTTPRequest.h"
#include "inspection/InspectionPolicy.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tolva;
    const auto input = fuzz::bytes(data, size);
    if (const auto request = HTTPRequest::parse(input)) {
        (void)request->header("host");
        fuzz::require(request->body.size() <= size, "the body lies within the input");
    }
    // The whole inspection decision, as the filter takes it for a plain-HTTP flow and a DNS flow.
    const auto noThreats = [](std::string_view) { return false; };
    (void)InspectionPolicy::decide(input, "203.0.113.5", 80, NetProto::tcp, {}, noThreats);
    (void)InspectionPolicy::decide(input, "203.0.113.5", 53, NetProto::udp, {}, noThreats);
    return 0;
}
