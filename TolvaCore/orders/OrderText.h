#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// The one normaliser of typed orders and history questions, and the phrase matcher that works on
// its output. Orders and phrases both pass through `normalize`, so that case, accents, letter
// width, apostrophes, punctuation and variant forms of Arabic letters do not matter; phrases are
// then found as whole words, except in Han and Kana script, which is written without spaces.
namespace tolva::CommandInterpreter {

// Lower case, marks and width folded, punctuation turned into word breaks, a space where one
// script gives way to another, words joined by single spaces: "Don’t BLOCK Zoom!" gives
// "dont block zoom", "屏蔽wechat" gives "屏蔽 wechat".
std::string normalize(std::string_view text);

// Whether the text holds a Kana, Han or compatibility-ideograph code point.
bool isUnspaced(std::string_view text);

// Whether the normalised `text` holds one of the normalised `phrases`: an unspaced phrase
// anywhere, any other as whole words.
bool mentionsAny(std::string_view text, std::span<const std::string> phrases);

// The position in `phrases` of the first phrase that the normalised `text` holds, or nothing.
std::optional<std::size_t> firstMentioned(std::string_view text, std::span<const std::string> phrases);

// `text` padded with a space at each end, with every occurrence of each phrase, in list order,
// replaced by one space (whole words for spaced phrases, found left to right without overlap).
std::string removingPhrases(std::span<const std::string> phrases, std::string_view text);

}  // namespace tolva::CommandInterpreter
