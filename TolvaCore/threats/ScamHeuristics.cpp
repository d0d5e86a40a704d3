/*
 * Judges a host by its name alone and returns weighted signals, without any look-up. `signals`
 * settles missing hosts and raw addresses first, then normalizes the name, splits it into labels
 * and runs its checks in a fixed order, which is also the order of the result. Most checks stand
 * alone, but the lure-word check depends on the risky-ending and impersonation results, so those
 * two must come before it.
 */
#include "threats/ScamHeuristics.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "foundation/Hashing.h"
#include "foundation/Localization.h"
#include "foundation/Text.h"
#include "foundation/Unicode.h"
#include "hosts/HostInput.h"
#include "net/IPAddress.h"
#include "shields/BrandCatalog.h"

namespace tolva::ScamHeuristics {
namespace {

constexpr std::size_t randomNameMinimumLength = 12;
// In bits per character. A label with k distinct characters reaches at most log2 k, and log2 12 is
// about 3.58, so passing this limit takes at least 13 distinct characters.
constexpr double randomNameMinimumEntropy = 3.6;
constexpr std::size_t manyHyphens = 3;
constexpr std::size_t deepLabelCount = 6;

const std::unordered_set<std::string_view>& riskyTopLevelDomains() {
    static const std::unordered_set<std::string_view> endings{
        "zip",  "mov",     "top", "xyz", "click", "country", "kim",     "work", "gq",  "tk",  "ml",  "cf",  "ga",
        "rest", "support", "cam", "icu", "buzz",  "quest",   "monster", "cyou", "sbs", "lol", "mom", "bar",
    };
    return endings;
}

const std::unordered_set<std::string_view>& lureWords() {
    static const std::unordered_set<std::string_view> words{
        "login",   "signin",  "verify", "verification", "secure",   "security", "account",   "update", "wallet",
        "support", "billing", "unlock", "confirm",      "recovery", "refund",   "livraison", "colis",  "remboursement",
    };
    return words;
}

// The name's words (labels and their hyphen-separated parts) run together, remembering where
// each word starts, so that a brand keyword is found only where it spans whole words: "pay-pal"
// and "paypal" carry "paypal", but "groups" does not carry "ups" nor "googleapis" "google".
class WordRuns {
public:
    explicit WordRuns(const std::vector<std::string>& words) {
        std::vector<std::size_t> starts;
        for (const auto& word : words) {
            starts.push_back(compact_.size());
            compact_ += word;
        }
        // One slot more than the text has characters, for the end offset. "pay" and "pal" give
        // "paypal" with boundaries at 0, 3 and 6.
        boundaries_.assign(compact_.size() + 1, false);
        for (const std::size_t start : starts) boundaries_[start] = true;
        boundaries_.back() = true;
    }

    bool spans(std::string_view keyword) const {
        // Resumes one character after a hit, since a later occurrence, even an overlapping one,
        // may span whole words where the earlier did not.
        for (auto at = compact_.find(keyword); at != std::string::npos; at = compact_.find(keyword, at + 1)) {
            if (boundaries_[at] && boundaries_[at + keyword.size()]) return true;
        }
        return false;
    }

private:
    std::string compact_;
    std::vector<bool> boundaries_;  // at each offset: whether a word starts (or the text ends) there
};

bool looksMachineGenerated(std::string_view label) {
    const auto characters = unicode::characters(label);
    if (characters.size() < randomNameMinimumLength || entropy(label) <= randomNameMinimumEntropy) return false;
    const auto digits =
        std::ranges::count_if(characters, [](std::string_view c) { return unicode::startsWithNumeric(c); });
    const bool hasVowel = std::ranges::any_of(
        characters, [](std::string_view c) { return c == "a" || c == "e" || c == "i" || c == "o" || c == "u"; });
    // Long, varied names can still be real words, so a second sign is required: two digits, or
    // none of the five vowels. "x7f9qk2mzt4wb" has 13 distinct characters (3.70 bits) and four
    // digits, so it qualifies.
    return digits >= 2 || !hasVowel;
}

std::string joinedLabels(const std::vector<std::string>& labels, std::size_t first, std::size_t end) {
    return text::joined(std::vector<std::string>(labels.begin() + static_cast<std::ptrdiff_t>(first),
                                                 labels.begin() + static_cast<std::ptrdiff_t>(end)),
                        ".");
}

}  // namespace

// Shannon entropy over characters, not bytes: "aabb" gives 1 bit, "abcd" gives 2, and a text of
// one repeated character gives 0.
double entropy(std::string_view text) {
    const auto characters = unicode::characters(text);
    if (characters.empty()) return 0;
    std::unordered_map<std::string_view, std::size_t> counts;
    for (const auto c : characters) ++counts[c];
    const auto total = static_cast<double>(characters.size());
    double bits = 0;
    for (const auto& [character, count] : counts) {
        const double p = static_cast<double>(count) / total;
        bits -= p * std::log2(p);
    }
    return bits;
}

std::vector<Signal> signals(const std::optional<std::string>& host) {
    if (!host) return {};
    // An address has no labels to judge, so this is its only signal.
    if (IPAddress::parse(*host)) return {{"ip-literal", localized("Reached by raw IP address, no name"), 0.3}};

    const std::string name = HostInput::normalizedHost(*host);
    const auto labels = text::splitDroppingEmpty(name, ".");
    if (labels.size() < 2) return {};
    const std::string& tld = labels.back();
    const std::string& second = labels[labels.size() - 2];
    // The ending is left out of the words examined below. "support" is both a risky ending and a
    // lure word, and would otherwise count twice for a name under .support.
    const std::string stem = joinedLabels(labels, 0, labels.size() - 1);
    const bool riskyEnding = riskyTopLevelDomains().contains(tld);

    std::vector<Signal> found;
    if (std::ranges::any_of(labels, [](const std::string& label) { return label.starts_with("xn--"); })) {
        found.push_back({"punycode", localized("Uses look-alike (punycode) characters"), 0.9});
    }
    if (riskyEnding) {
        found.push_back({"risky-tld", localizedFormat("Ending .%@ is common in scams", {tld}), 0.5});
    }

    const auto words = text::splitDroppingEmpty(stem, "-.");
    const WordRuns runs(words);
    bool impersonation = false;
    for (const auto& brand : BrandCatalog::nameKeywords()) {
        // A brand's own host is passed over, but the search goes on, as the name may still mention
        // another brand.
        if (!runs.spans(brand.keyword) || BrandCatalog::isOwnHost(*brand.entry, name)) continue;
        found.push_back(
            {"impersonation", localizedFormat("Mentions “%@” but isn't %@", {brand.keyword, brand.domain}), 1.2});
        impersonation = true;
        // Stops at the first foreign brand, so the 1.2 is added at most once however many brands
        // the name mentions.
        break;
    }

    // A set, so that a repeated word is listed once and the message has a stable alphabetical
    // order.
    std::set<std::string> lures;
    for (const auto& word : words) {
        if (lureWords().contains(word)) lures.insert(word);
    }
    // Lure words are common in honest names, so they count only beside another sign: "login" under
    // .com adds nothing by itself, while under .xyz it adds 0.5 to the ending's 0.5.
    if (!lures.empty() && (impersonation || riskyEnding)) {
        const std::vector<std::string> sorted(lures.begin(), lures.end());
        found.push_back({"lure", localizedFormat("Lure words: %@", {text::joined(sorted, ", ")}), 0.5});
    }

    // Only the label just before the ending is tested; a random-looking subdomain further left
    // raises no signal.
    if (looksMachineGenerated(second)) {
        found.push_back({"random-name", localized("Name looks machine-generated"), 0.7});
    }
    if (static_cast<std::size_t>(std::ranges::count(second, '-')) >= manyHyphens) {
        found.push_back({"many-hyphens", localized("Unusually many hyphens"), 0.3});
    }
    // The ending counts as a label too: "a.b.c.d.example.com" has exactly six.
    if (labels.size() >= deepLabelCount) {
        found.push_back({"deep-subdomain", localized("Very deep subdomain chain"), 0.3});
    }
    return found;
}

}  // namespace tolva::ScamHeuristics

std::size_t std::hash<tolva::ScamHeuristics::Signal>::operator()(
    const tolva::ScamHeuristics::Signal& signal) const noexcept {
    // std::hash<double> already hashes +0 and -0 alike; spell it out so no library change breaks it.
    return tolva::hashValues(signal.id, signal.text, signal.weight == 0 ? 0.0 : signal.weight);
}
