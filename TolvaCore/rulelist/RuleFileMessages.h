/*
 * Supplies the fixed wording that the tokenizer and the line parser put into a ParseError;
 * problems that quote the offending text have their messages built in the parser instead.
 */
#pragma once

#include <string_view>

// The texts of the rules file's reading problems, shown to the user as they stand.
namespace tolva::RuleFile::Messages {

inline constexpr std::string_view unclosedSection = "unclosed [section]";
inline constexpr std::string_view sectionNeedsValue = "section needs a value, like [group \"Work\"] or [group *]";
inline constexpr std::string_view unclosedQuote = "unclosed quote";
inline constexpr std::string_view unclosedIdentity = "unclosed <identity>";
inline constexpr std::string_view expectedAction = "expected \u201Callow\u201D or \u201Cdeny\u201D";
inline constexpr std::string_view expectedApp = "expected an app name or *";
// Raised in two places: by the tokenizer when "<" has no ">" and white space follows, and by the
// line parser when a closed identity without the "path:" prefix holds white space.
inline constexpr std::string_view cutShort =
    "this line was cut short by an older Vigila export: export your rules again from the current Vigila and import "
    "that file";
inline constexpr std::string_view missingArrow = "missing \u201C->\u201D between app and destination";
inline constexpr std::string_view missingDestination = "missing destination after \u201C->\u201D";
inline constexpr std::string_view badDestination = "bad destination";
inline constexpr std::string_view unexpectedText = "unexpected text";
// Also covers a "port" option with no value or a quoted one.
inline constexpr std::string_view badPort = "port must be 1\u201365535 or a range like 3478-3481";
inline constexpr std::string_view noteNeedsText = "note needs quoted text";

}  // namespace tolva::RuleFile::Messages
