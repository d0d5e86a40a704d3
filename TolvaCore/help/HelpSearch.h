#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tolva {

struct HelpTopic;

// Ranks help topics against a question in plain words: exact and near matches of its words in
// each topic's title (worth more) and body, simple English stemming, each word's nearest
// neighbours in a word embedding, and the likeness of whole sentences in a sentence embedding.
// Built once from its items and then only read, so any thread may search it.
class HelpSearch {
public:
    // What is searched.
    struct Item {
        std::string id;
        std::string title;
        std::string text;

        // A topic as it is searched: its summary, its place and its keywords make the text.
        static Item forTopic(const HelpTopic& topic);

        friend bool operator==(const Item&, const Item&) = default;
    };
    // One result.
    struct Hit {
        std::string id;
        double score = 0;
        friend bool operator==(const Hit&, const Hit&) = default;
    };
    struct Neighbor {
        std::string word;
        double similarity = 0;
    };
    // A word's nearest neighbours, nearest first; called from any thread.
    using Neighbors = std::function<std::vector<Neighbor>(std::string_view word)>;
    // A text's sentence vector, or nothing; called from any thread.
    using SentenceVector = std::function<std::optional<std::vector<double>>(std::string_view text)>;

    // Words that carry no subject of their own.
    static constexpr std::array<std::string_view, 39> stopWords = {
        "a",    "an", "the", "to",  "of",   "and", "or",   "in",    "on",    "for", "my",   "me",   "i",
        "is",   "it", "how", "do",  "does", "can", "what", "where", "which", "why", "with", "from", "this",
        "that", "be", "are", "you", "your", "at",  "by",   "want",  "need",  "get", "see",  "use",  "using"};
    // Stemming suffixes in the order they are tried.
    static constexpr std::array<std::string_view, 5> suffixes = {"ing", "ies", "ed", "es", "s"};

    // Prepares every item once: its title words, all its words and its sentence vector.
    HelpSearch(const std::vector<Item>& items, Neighbors neighbors, SentenceVector sentence);

    // The items that answer `query`, best first (equal scores in item order), at most `limit`.
    std::vector<Hit> search(std::string_view query, std::size_t limit) const;

    // The stemmed words of a text, in order, repeats kept.
    static std::vector<std::string> tokenize(std::string_view text);
    // The stem of one lower-case word: "policies" gives "policy", "apps" gives "app".
    static std::string stem(std::string_view word);
    // The default neighbour and sentence functions. No word or sentence embedding is available
    // on this system, so they give nothing and ranking rests on the words alone.
    static std::vector<Neighbor> wordNeighbors(std::string_view word);
    static std::optional<std::vector<double>> sentenceVector(std::string_view text);

    // The cosine of two vectors; 0 when their lengths differ, they are empty or one has no length.
    static double cosine(std::span<const double> a, std::span<const double> b);
    // Whether one word becomes the other by at most one inserted, deleted or replaced character.
    static bool isOneEditApart(std::string_view a, std::string_view b);

private:
    // A word and its user-perceived characters, which the near-match rules count.
    struct Word {
        std::string text;
        std::vector<std::string> characters;
    };
    struct Indexed {
        Item item;
        std::vector<Word> titleTokens;
        std::vector<Word> tokens;  // title words included
        std::optional<std::vector<double>> vector;
    };
    struct Term;

    static Word wordOf(std::string text);
    static std::vector<Word> uniqueWords(std::vector<std::string> words);
    static bool matches(const Word& token, const Word& term);
    static bool oneEditApart(std::span<const std::string> a, std::span<const std::string> b);

    std::vector<Indexed> index_;
    Neighbors neighbors_;
    SentenceVector sentence_;
};

}  // namespace tolva
