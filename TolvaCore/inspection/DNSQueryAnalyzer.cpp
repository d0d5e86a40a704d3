/*
 * Judges query names by the length and randomness of their labels, and reads such names out of raw
 * DNS bytes. analyze normalizes the name and splits it: the labels before the last two are tested
 * for carried data, the second-last one for a generated look. The tests are independent, so one
 * name can give both signals. queryName reads a single message, and streamQueryNames applies it to
 * each message of a TCP stream.
 */
#include "inspection/DNSQueryAnalyzer.h"

#include <algorithm>

#include "foundation/Localization.h"
#include "foundation/Text.h"
#include "foundation/Unicode.h"
#include "hosts/HostInput.h"
#include "inspection/DNSParser.h"
#include "threats/ScamHeuristics.h"

namespace tolva {
namespace {

// Tunnelling: one long, random-looking inner label, or a very long name with several.
constexpr std::size_t tunnelLabelLength = 32;
constexpr double tunnelLabelEntropy = 3.5;
constexpr std::size_t tunnelNameLength = 101;
constexpr double tunnelSpreadEntropy = 3.3;
constexpr std::size_t tunnelSpreadLabels = 2;

// Generated names: a long, random-looking registrable label with few vowels.
constexpr std::size_t generatedLabelLength = 12;
constexpr double generatedLabelEntropy = 3.3;
constexpr double generatedVowelRatio = 0.2;

DNSQueryAnalyzer::Signal tunnelSignal() {
    return {"tunnel",
            localized("Query name carries encoded data (possible DNS tunneling)"),
            {FrameworkRef::attackDNS(), FrameworkRef::attackExfilC2()}};
}

DNSQueryAnalyzer::Signal generatedNameSignal() {
    return {"dga", localized("Domain name looks machine-generated (DGA)"), {FrameworkRef::attackDGA()}};
}

// Lengths count characters, not bytes. Two inner labels of 25 characters miss the single-label
// test, but in a name of 101 characters or more they count together if the entropy of each is
// above 3.3.
bool carriesData(const std::string& name, const std::vector<std::string>& innerLabels) {
    const bool oneRandomLabel = std::ranges::any_of(innerLabels, [](const std::string& label) {
        return unicode::characters(label).size() >= tunnelLabelLength &&
               ScamHeuristics::entropy(label) > tunnelLabelEntropy;
    });
    if (oneRandomLabel) return true;
    const auto randomLabels = std::ranges::count_if(
        innerLabels, [](const std::string& label) { return ScamHeuristics::entropy(label) > tunnelSpreadEntropy; });
    return unicode::characters(name).size() >= tunnelNameLength &&
           static_cast<std::size_t>(randomLabels) >= tunnelSpreadLabels;
}

// With 15 characters, 2 vowels give 0.13 and the label looks generated; 3 give exactly 0.2 and it
// does not. The length test also keeps the division below from a zero divisor.
bool looksGenerated(const std::string& label) {
    const auto characters = unicode::characters(label);
    if (characters.size() < generatedLabelLength || ScamHeuristics::entropy(label) <= generatedLabelEntropy)
        return false;
    const auto vowels = std::ranges::count_if(characters, [](std::string_view c) {
        return c == "a" || c == "e" || c == "i" || c == "o" || c == "u" || c == "y";
    });
    return static_cast<double>(vowels) / static_cast<double>(characters.size()) < generatedVowelRatio;
}

}  // namespace

std::vector<DNSQueryAnalyzer::Signal> DNSQueryAnalyzer::analyze(std::string_view name) {
    const std::string normalized = HostInput::normalizedHost(name);
    const auto labels = text::splitDroppingEmpty(normalized, ".");
    // Both the range ending at end() - 2 and the index size() - 2 below need two labels.
    if (labels.size() < 2) return {};
    // "a.b.example.com" leaves "a" and "b".
    const std::vector<std::string> innerLabels(labels.begin(), labels.end() - 2);

    std::vector<Signal> signals;
    if (carriesData(normalized, innerLabels)) signals.push_back(tunnelSignal());
    if (looksGenerated(labels[labels.size() - 2])) signals.push_back(generatedNameSignal());
    return signals;
}

std::optional<std::string> DNSQueryAnalyzer::queryName(std::span<const std::uint8_t> bytes) {
    // Bytes 4 and 5 hold the question count; at zero, what follows the header is no question name.
    if (bytes.size() < DNSParser::headerLength || (bytes[4] == 0 && bytes[5] == 0)) return std::nullopt;
    auto name = DNSParser::readName(bytes, DNSParser::headerLength);
    if (!name) return std::nullopt;
    return std::move(name->text);
}

std::vector<std::string> DNSQueryAnalyzer::streamQueryNames(std::span<const std::uint8_t> bytes) {
    std::vector<std::string> names;
    // The name comes right after the header, so a cut message often still holds it whole; if the
    // cut falls inside the name, queryName gives nothing and the message is passed over.
    for (const auto message : DNSParser::framedMessages(bytes, DNSParser::CutMessage::keepWhatThereIs)) {
        if (auto name = queryName(message)) names.push_back(std::move(*name));
    }
    return names;
}

}  // namespace tolva
