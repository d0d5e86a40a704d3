#include "FuzzTarget.h"
#include "inspection/DNSParser.h"
#include "inspection/DNSQueryAnalyzer.h"

// The signals' texts and the character walk's tables are built once, before any child forks: a
// child that built them inside its first input ran another path than its siblings.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    for (const char* name : {"dGhpcyBpcyBkYXRhIGVuY29kZWQgaW4gYSBsYWJlbA.xkqzvbnmwrtpq.example", "cafe\u0301.de"})
        (void)tolva::DNSQueryAnalyzer::analyze(name);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tolva;
    const auto input = fuzz::bytes(data, size);
    (void)DNSParser::parse(input);
    (void)DNSParser::parseStream(input);
    if (const auto name = DNSQueryAnalyzer::queryName(input)) (void)DNSQueryAnalyzer::analyze(*name);
    for (const auto& name : DNSQueryAnalyzer::streamQueryNames(input)) (void)DNSQueryAnalyzer::analyze(name);
    return 0;
}
