#include <vector>

#include "FuzzTarget.h"
#include "inspection/HTTPRequest.h"
#include "inspection/InspectionPolicy.h"

namespace {

void decideAsTheFilterDoes(std::span<const std::uint8_t> input) {
    using namespace tolva;
    const auto noThreats = [](std::string_view) { return false; };
    (void)InspectionPolicy::decide(input, "203.0.113.5", 80, NetProto::tcp, {}, noThreats);
    (void)InspectionPolicy::decide(input, "203.0.113.5", 53, NetProto::udp, {}, noThreats);
}

}  // namespace

// Tables and texts the decision builds on first use are built before any child forks.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    constexpr std::string_view request =
        "POST /login?mail=ann@example.org HTTP/1.1\r\nHost: caf\u00e9.example\r\n\r\n"
        "card=4111 1111 1111 1111&iban=DE89 3704 0044 0532 0130 00&password=hunter22&key=AKIAABCDEFGHIJKLMNOP";
    decideAsTheFilterDoes(tolva::fuzz::bytes(reinterpret_cast<const std::uint8_t*>(request.data()), request.size()));
    // A DNS query whose name carries data, so the DNS reading and its block are warmed too.
    std::vector<std::uint8_t> query{0x12, 0x34, 0x01, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    for (const std::string_view label : {"dGhpcyBpcyBkYXRhIGVuY29kZWQgaW4gYSBsYWJlbA", "xkqzvbnmwrtpq", "example"}) {
        query.push_back(static_cast<std::uint8_t>(label.size()));
        query.insert(query.end(), label.begin(), label.end());
    }
    query.insert(query.end(), {0x00, 0x00, 0x01, 0x00, 0x01});
    decideAsTheFilterDoes(query);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tolva;
    const auto input = fuzz::bytes(data, size);
    if (const auto request = HTTPRequest::parse(input)) {
        (void)request->header("host");
        fuzz::require(request->body.size() <= size, "the body lies within the input");
    }
    // The whole inspection decision, as the filter takes it for a plain-HTTP flow and a DNS flow.
    decideAsTheFilterDoes(input);
    return 0;
}
