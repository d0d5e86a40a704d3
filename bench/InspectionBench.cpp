/*
 * Times the parsers and the payload scanner on input prepared before the timed loop, so that
 * reading a fixture or building a text is not measured. The parser benchmarks work on recorded
 * bytes. The scanner benchmark instead builds its text from a shape and a size: the shape picks a
 * pattern, which is repeated up to the size, and the shape's name labels the result.
 */
#include <benchmark/benchmark.h>

#include <string>

#include "inspection/DNSParser.h"
#include "inspection/HTTPRequest.h"
#include "inspection/PayloadInspector.h"
#include "inspection/TLSClientHello.h"
#include "support/Fixtures.h"

namespace {

using tolva::PayloadInspector;

void clientHelloParse(benchmark::State& state) {
    const auto bytes = tolva::testing::fixtureBytes("tls/curl-https.bin");
    for (auto _ : state) benchmark::DoNotOptimize(tolva::TLSClientHello::parse(bytes));
}
BENCHMARK(clientHelloParse);

void clientHelloFingerprint(benchmark::State& state) {
    // Parsed once here, so the loop measures the fingerprint alone; the fixture has to parse, as
    // the result is dereferenced unchecked.
    const auto hello = tolva::TLSClientHello::parse(tolva::testing::fixtureBytes("tls/curl-https.bin"));
    for (auto _ : state) benchmark::DoNotOptimize(hello->fingerprint());
}
BENCHMARK(clientHelloFingerprint);

// 120 address records (80 A, 40 AAAA) from a real resolver, 2445 bytes.
void dnsParseLargeAnswer(benchmark::State& state) {
    const auto bytes = tolva::testing::fixtureBytes("dns/large-answer.bin");
    for (auto _ : state) benchmark::DoNotOptimize(tolva::DNSParser::parse(bytes));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(dnsParseLargeAnswer);

// The two look-ups the inspection policy makes on every plain-HTTP request, on a real one.
void httpHeaderLookup(benchmark::State& state) {
    const auto request = tolva::HTTPRequest::parse(tolva::testing::fixtureBytes("http/curl-post-form.bin"));
    for (auto _ : state) {
        benchmark::DoNotOptimize(request->header("host"));
        benchmark::DoNotOptimize(request->header("user-agent"));
    }
}
BENCHMARK(httpHeaderLookup);

// Only whole pieces are repeated, and spaces fill the rest, so the result has exactly `size`
// characters: a 70-byte piece fits 117 times in 8,192, which leaves two spaces.
std::string repeated(const std::string& piece, std::size_t size) {
    std::string text;
    while (text.size() + piece.size() <= size) text += piece;
    text.append(size - text.size(), ' ');
    return text;
}

// Inputs shaped to make the patterns work hardest, each filled to the benchmark's size.
enum Shape {
    emailRun,
    emailDense,
    emailLongDomains,
    tokenDashes,
    digitGroups,
    ibanGroups,
    passwordSpaces,
    formPost,
    emailRetries
};

std::string worstCase(Shape shape, std::size_t size) {
    switch (shape) {
        // Nothing follows the "@", so the long run before it has no domain to complete an address.
        case emailRun: return repeated("a.", size - 2) + "@";
        case emailDense: return repeated("john.doe+tag@mail.example.com,", size);
        case emailLongDomains: return repeated(std::string(64, 'a') + "@" + repeated("b.", 200) + "_", size);
        // The prefix takes three characters and the final space one, hence the 4 taken off; `size`
        // must be at least 4, or the unsigned subtraction wraps.
        case tokenDashes: return "sk-" + std::string(size - 4, '-') + " ";
        case digitGroups: return repeated("1 1-1 ", size);
        case ibanGroups: return repeated("GB82 WEST 1234 5698 7654 3 ", size);
        case passwordSpaces: return repeated("pwd" + std::string(60, ' '), size);
        case formPost: return repeated("card=4111 1111 1111 1111&pwd=hunter22&mail=a@example.com&", size);
        // A word boundary at every position before each "@", and no address behind any.
        case emailRetries: {
            std::string local;
            for (int i = 0; i < 31; ++i) local += "a-";
            return repeated(local + "a!@b.co ", size);
        }
    }
    return {};
}

void finderWorstCase(benchmark::State& state) {
    const auto shape = static_cast<Shape>(state.range(0));
    const std::string text = worstCase(shape, static_cast<std::size_t>(state.range(1)));
    // A view of `text`, which must stay alive and unchanged through the loop.
    const std::span bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    for (auto _ : state) benchmark::DoNotOptimize(PayloadInspector::scan(bytes, PayloadInspector::standardLimit));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    // Indexed by the enum's value, so the names must keep the order of `Shape`.
    static const char* names[] = {"emailRun",   "emailDense",     "emailLongDomains", "tokenDashes", "digitGroups",
                                  "ibanGroups", "passwordSpaces", "formPost",         "emailRetries"};
    state.SetLabel(names[shape]);
}
// Runs each shape at 8 KiB and 64 KiB, 18 runs in all; time that grows much more than eightfold
// between the two sizes shows worse than linear scanning. The range includes its upper end, so a
// shape added after `emailRetries` must replace it here.
BENCHMARK(finderWorstCase)
    ->ArgsProduct({benchmark::CreateDenseRange(emailRun, emailRetries, 1), {8 << 10, 64 << 10}})
    ->Unit(benchmark::kMillisecond);

}  // namespace
