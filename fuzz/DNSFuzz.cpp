#include "FuzzTarget.h"
#include "inspection/DNSParser.h"
#include "inspection/DNSQueryAnalyzer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tolva;
    const auto input = fuzz::bytes(data, size);
    (void)DNSParser::parse(input);
    (void)DNSParser::parseStream(input);
    if (const auto name = DNSQueryAnalyzer::queryName(input)) (void)DNSQueryAnalyzer::analyze(*name);
    for (const auto& name : DNSQueryAnalyzer::streamQueryNames(input)) (void)DNSQueryAnalyzer::analyze(name);
    return 0;
}
