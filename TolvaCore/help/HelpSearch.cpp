/*
 * Scores prepared help topics against a question. The constructor stems each item's words and asks
 * for its sentence vector; search() lower-cases and stems the query in the same way, since the two
 * sides are compared as stems. Query words and their neighbours become weighted terms, which
 * matches() tests against an item's words. The score is the word sum scaled by coverage, plus a
 * bonus for sentence likeness. Concurrent searches rely on the two supplied functions allowing
 * concurrent calls.
 */
#include "help/HelpSearch.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "foundation/Unicode.h"
#include "help/HelpTopic.h"

namespace tolva {
namespace {

constexpr double neighborWeightFactor = 0.75;
constexpr double neighborSimilarityThreshold = 0.55;
constexpr std::size_t neighborsUsed = 8;
constexpr std::size_t shortestExpandedWord = 3;
constexpr double titleMatchFactor = 1.6;
constexpr double bodyMatchFactor = 1.0;
constexpr std::size_t prefixMatchAbove = 3;   // a term longer than this matches as a prefix
constexpr std::size_t oneEditMatchAbove = 4;  // both words longer than this match one edit apart
constexpr double coverageBase = 0.5;
constexpr double sentenceSimilarityOffset = 0.35;
constexpr double sentenceSimilarityWeight = 3.0;
constexpr double scoreThreshold = 0.25;

// Only stems are compared, but the stemmer cuts "does" and "this" to "doe" and "thi": a word
// is a stop word when either form is listed.
bool isStopWord(std::string_view word, std::string_view stem) {
    const auto listed = [](std::string_view text) {
        return std::ranges::find(HelpSearch::stopWords, text) != HelpSearch::stopWords.end();
    };
    return listed(word) || listed(stem);
}

std::vector<std::string> charactersOf(std::string_view text) {
    const auto views = unicode::characters(text);
    return {views.begin(), views.end()};
}

std::string withoutLastCharacter(std::string_view word) {
    const auto characters = unicode::characters(word);
    return characters.empty() ? std::string() : std::string(word.substr(0, word.size() - characters.back().size()));
}

}  // namespace

// One word to look for. `source` is the stem of the query word it came from, so a word and its
// neighbours compete for one place in the score.
struct HelpSearch::Term {
    Word word;
    double weight = 0;
    std::string source;
};

HelpSearch::Item HelpSearch::Item::forTopic(const HelpTopic& topic) {
    std::string text = topic.summary + " " + topic.place + ". ";
    for (std::size_t i = 0; i < topic.keywords.size(); ++i) {
        if (i > 0) text += ", ";
        text += topic.keywords[i];
    }
    return Item{topic.id, topic.title, std::move(text)};
}

// Lengths are counted in characters. Below five, only a four-character word loses a final s, and
// not after another s: "apps" gives "app", while "pass" and "bus" stay.
std::string HelpSearch::stem(std::string_view word) {
    const std::size_t length = unicode::characterCount(word);
    if (length < 5) {
        if (length == 4 && word.ends_with('s') && !word.ends_with("ss")) return withoutLastCharacter(word);
        return std::string(word);
    }
    // The first suffix that fits wins, so "ies" must come before "es" and "es" before "s". No
    // later one is tried, even when the word then stays whole.
    const auto suffix = std::ranges::find_if(suffixes, [&](std::string_view s) { return word.ends_with(s); });
    if (suffix == suffixes.end()) return std::string(word);
    const std::string_view base = word.substr(0, word.size() - suffix->size());
    // Keeps the word whole when two or fewer characters would remain: "bring" would become "br"
    // and stays, while "blocking" gives "block".
    const auto baseUnlessShort = [&] {
        return unicode::characterCount(base) <= 2 ? std::string(word) : std::string(base);
    };
    if (*suffix == "ies") return std::string(base) + "y";
    // Only after sh, ch or x is the whole "es" cut, so "boxes" gives "box"; otherwise just the s
    // goes and "rules" gives "rule".
    if (*suffix == "es") {
        if (base.ends_with("sh") || base.ends_with("ch") || base.ends_with("x")) return baseUnlessShort();
        return withoutLastCharacter(word);
    }
    if (*suffix == "s" && word.ends_with("ss")) return std::string(word);
    return baseUnlessShort();
}

std::vector<std::string> HelpSearch::tokenize(std::string_view text) {
    const std::string lower = unicode::lowercased(text);
    std::vector<std::string> stems;
    for (const std::string_view word : unicode::splitWords(lower)) stems.push_back(stem(word));
    return stems;
}

std::vector<HelpSearch::Neighbor> HelpSearch::wordNeighbors(std::string_view) { return {}; }

std::optional<std::vector<double>> HelpSearch::sentenceVector(std::string_view) { return std::nullopt; }

double HelpSearch::cosine(std::span<const double> a, std::span<const double> b) {
    if (a.size() != b.size() || a.empty()) return 0;
    double dot = 0, normA = 0, normB = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        dot += a[i] * b[i];
        normA += a[i] * a[i];
        normB += b[i] * b[i];
    }
    if (normA == 0 || normB == 0) return 0;
    return dot / (std::sqrt(normA) * std::sqrt(normB));
}

// Walks both words together and stops at the second difference. With equal lengths both sides step
// past it; otherwise only the longer one does. For "cart" and "cat" the r is skipped and t meets
// t: one edit. Swapped letters count twice, so "form" and "from" fail.
bool HelpSearch::oneEditApart(std::span<const std::string> a, std::span<const std::string> b) {
    if (a.size() > b.size() + 1 || b.size() > a.size() + 1) return false;
    std::size_t i = 0, j = 0, edits = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i] == b[j]) {
            ++i;
            ++j;
            continue;
        }
        if (++edits > 1) return false;
        if (a.size() > b.size()) {
            ++i;
        } else if (b.size() > a.size()) {
            ++j;
        } else {
            ++i;
            ++j;
        }
    }
    edits += (a.size() - i) + (b.size() - j);
    return edits <= 1;
}

bool HelpSearch::isOneEditApart(std::string_view a, std::string_view b) {
    return oneEditApart(charactersOf(a), charactersOf(b));
}

HelpSearch::Word HelpSearch::wordOf(std::string text) {
    auto characters = charactersOf(text);
    return Word{std::move(text), std::move(characters)};
}

std::vector<HelpSearch::Word> HelpSearch::uniqueWords(std::vector<std::string> words) {
    // Sorting puts repeats side by side, which unique() needs; matching doesn't depend on word
    // order.
    std::ranges::sort(words);
    const auto repeats = std::ranges::unique(words);
    words.erase(repeats.begin(), repeats.end());
    std::vector<Word> unique;
    unique.reserve(words.size());
    for (auto& word : words) unique.push_back(wordOf(std::move(word)));
    return unique;
}

bool HelpSearch::matches(const Word& token, const Word& term) {
    if (token.text == term.text) return true;
    const std::size_t termLength = term.characters.size();
    const std::size_t tokenLength = token.characters.size();
    // The prefix rule runs one way: the term "block" finds the token "blocklist", but the term
    // "blocklist" doesn't find "block".
    if (termLength > prefixMatchAbove && tokenLength >= termLength &&
        std::equal(term.characters.begin(), term.characters.end(), token.characters.begin()))
        return true;
    return termLength > oneEditMatchAbove && tokenLength > oneEditMatchAbove &&
           std::max(termLength, tokenLength) - std::min(termLength, tokenLength) <= 1 &&
           oneEditApart(token.characters, term.characters);
}

HelpSearch::HelpSearch(const std::vector<Item>& items, Neighbors neighbors, SentenceVector sentence)
    : neighbors_(std::move(neighbors)), sentence_(std::move(sentence)) {
    index_.reserve(items.size());
    for (const Item& item : items) {
        // The vector is made from lower-cased text because search() lower-cases the query too.
        index_.push_back(Indexed{
            .item = item,
            .titleTokens = uniqueWords(tokenize(item.title)),
            .tokens = uniqueWords(tokenize(item.title + " " + item.text)),
            .vector = sentence_(unicode::lowercased(item.title + ". " + item.text)),
        });
    }
}

std::vector<HelpSearch::Hit> HelpSearch::search(std::string_view query, std::size_t limit) const {
    const std::string lower = unicode::lowercased(query);
    const auto words = unicode::splitWords(lower);
    if (words.empty()) return {};

    // Each query word gives one term, repeats and stop words included, so terms[q] and words[q]
    // keep the same index.
    std::vector<Term> terms;
    std::set<std::string, std::less<>> contentWords;
    for (const std::string_view word : words) {
        std::string stemmed = stem(word);
        // Stop words stay terms but are kept out of the content words, so by themselves they add
        // nothing to the sum or the coverage.
        if (!isStopWord(word, stemmed)) contentWords.insert(stemmed);
        terms.push_back(Term{wordOf(stemmed), 1.0, stemmed});
    }
    // Neighbours are appended after every query word, in query order.
    const std::size_t queryTerms = terms.size();
    for (std::size_t q = 0; q < queryTerms; ++q) {
        // A copy, since push_back below can move the vector's elements and would leave a reference
        // dangling.
        const std::string source = terms[q].source;
        if (terms[q].word.characters.size() < shortestExpandedWord || isStopWord(words[q], source)) continue;
        const auto found = neighbors_(source);
        for (std::size_t n = 0; n < std::min(found.size(), neighborsUsed); ++n) {
            if (found[n].similarity < neighborSimilarityThreshold) continue;
            // A neighbour can be several words; each is stemmed as topic words are, and one that
            // stems back to the source is skipped because it is already a term.
            for (const std::string& expanded : tokenize(found[n].word)) {
                if (expanded != source) {
                    terms.push_back(Term{wordOf(expanded), found[n].similarity * neighborWeightFactor, source});
                }
            }
        }
    }
    const auto queryVector = sentence_(lower);

    std::vector<Hit> hits;
    for (const Indexed& indexed : index_) {
        // Keeps the best value per source, not the sum: the typed word in the body gives 1, a
        // neighbour of similarity 0.8 in the title gives 0.8 × 0.75 × 1.6 = 0.96, and 1 stays. The
        // keys view strings in `terms`, which must not change from here on.
        std::map<std::string_view, double> best;
        for (const Term& term : terms) {
            const auto matchesTerm = [&](const Word& token) { return matches(token, term.word); };
            double factor = 0;
            if (std::ranges::any_of(indexed.titleTokens, matchesTerm)) {
                factor = titleMatchFactor;
            } else if (std::ranges::any_of(indexed.tokens, matchesTerm)) {
                factor = bodyMatchFactor;
            } else {
                continue;
            }
            const double value = term.weight * factor;
            const auto stored = best.find(term.source);
            if (stored == best.end()) {
                if (value > 0) best.emplace(term.source, value);
            } else if (value > stored->second) {
                stored->second = value;
            }
        }
        double sum = 0;
        std::size_t matched = 0;
        for (const auto& [source, value] : best) {
            if (!contentWords.contains(source)) continue;
            sum += value;
            ++matched;
        }
        // Favours items that answer more of the question. With two content words, one title match
        // scores 1.6 × (0.5 + 1/2) = 1.6 and two score 3.2 × 1.5 = 4.8. Without content words the
        // sum is 0, and the separate case avoids dividing by zero.
        const double coverage = contentWords.empty() ? coverageBase
                                                     : coverageBase + static_cast<double>(matched) /
                                                                          static_cast<double>(contentWords.size());
        // Likeness up to 0.35 adds nothing; 0.6 adds 3 × 0.25 = 0.75. Alone it must pass about
        // 0.43 to lift an item over the threshold.
        double meaning = 0;
        if (queryVector && indexed.vector) {
            meaning = sentenceSimilarityWeight *
                      std::max(0.0, cosine(*queryVector, *indexed.vector) - sentenceSimilarityOffset);
        }
        const double score = sum * coverage + meaning;
        if (score > scoreThreshold) hits.push_back(Hit{indexed.item.id, score});
    }
    std::ranges::stable_sort(hits, std::ranges::greater{}, &Hit::score);
    if (hits.size() > limit) hits.resize(limit);
    return hits;
}

}  // namespace tolva
