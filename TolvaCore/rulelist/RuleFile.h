#pragma once

#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "foundation/Date.h"
#include "identity/AppIdentity.h"
#include "rules/RemoteMatcher.h"
#include "rules/Rule.h"

// The rules text file: rules written one per line for people to read, edit by hand and import
// again, on this computer or another. Section lines ("[profile …]", "[group …]") set the profile
// and group of the rule lines below them.
namespace tolva::RuleFile {

// Without the dot.
inline constexpr std::string_view fileExtension = "snra";

// ---- Writing

// Why a list of rules cannot be exported: a sentence for the user naming the rule and what of it
// no rules file can hold.
struct ExportError {
    std::string message;
    friend bool operator==(const ExportError&, const ExportError&) = default;
};

// The whole file for `rules`, in their order, exported at `date`: the header, then each rule
// under the section lines its profile and group need. Identifiers, creation times and schedules
// are not written. A rule that would not read back as itself (a destination that is no host,
// domain, address or range, text that is not UTF-8) refuses the whole export.
std::expected<std::string, ExportError> exportRules(std::span<const Rule> rules, Date date);

// "*" for any app; else the quoted display name and the app's identity in angle brackets: its
// app key when it is signed, "path:" and its stored path when it is not. An identity that holds
// ">" or a character that needs an escape is quoted inside the brackets.
std::string appText(const std::optional<AppIdentity>& app);

// `text` between double quotes, with every backslash doubled, every double quote escaped and
// every control character or line separator written as an escape ("\n", "\u{1B}").
std::string quoted(std::string_view text);

// ---- Reading

// One token of a line.
class Token {
public:
    struct Word {
        std::string text;
        friend bool operator==(const Word&, const Word&) = default;
    };
    // Text between double quotes, escapes resolved.
    struct Quoted {
        std::string text;
        friend bool operator==(const Quoted&, const Quoted&) = default;
    };
    // Text between "<" and ">".
    struct Identity {
        std::string text;
        friend bool operator==(const Identity&, const Identity&) = default;
    };
    // A whole "[name value]" line; the name lower-cased, no value for "*".
    struct Section {
        std::string name;
        std::optional<std::string> value;
        friend bool operator==(const Section&, const Section&) = default;
    };
    // "->" or "→".
    struct Arrow {
        friend bool operator==(const Arrow&, const Arrow&) = default;
    };
    using Case = std::variant<Word, Quoted, Identity, Section, Arrow>;
    enum class Kind { word, quoted, identity, section, arrow };

    static Token word(std::string text) { return Token(Word{std::move(text)}); }
    static Token quoted(std::string text) { return Token(Quoted{std::move(text)}); }
    static Token identity(std::string text) { return Token(Identity{std::move(text)}); }
    static Token section(std::string name, std::optional<std::string> value) {
        return Token(Section{std::move(name), std::move(value)});
    }
    static Token arrow() { return Token(Arrow{}); }

    Kind kind() const { return static_cast<Kind>(case_.index()); }
    const Case& value() const { return case_; }
    // The text of a word, quoted text or identity; empty for the others.
    const std::string& text() const;

    friend bool operator==(const Token&, const Token&) = default;

private:
    explicit Token(Case value) : case_(std::move(value)) {}

    Case case_;
};

// Why one line could not be read; its message is shown to the user as it stands.
struct ParseError {
    std::string message;
    friend bool operator==(const ParseError&, const ParseError&) = default;
};

struct Issue {
    int line = 0;  // counted from 1
    std::string message;
    friend bool operator==(const Issue&, const Issue&) = default;
};

struct Result {
    std::vector<Rule> rules;    // in file order
    std::vector<Issue> issues;  // in file order
};

// Finds the app a line names among the apps the system has seen: called with the line's identity
// text (between "<" and ">") and its app name, either possibly absent.
using AppResolver = std::function<std::optional<AppIdentity>(const std::optional<std::string>& identity,
                                                             const std::optional<std::string>& name)>;

// Every rule of `text` that can be read, and an issue for every line that cannot; never stops
// early. Rules get fresh identifiers, `now` as their creation time and no schedule.
Result parse(std::string_view text, const AppResolver& appResolver, Date now);

// One line's tokens; none for a blank or comment line.
std::expected<std::vector<Token>, ParseError> tokenize(std::string_view line);
// The rule of one line's tokens (not empty, not a section).
std::expected<Rule, ParseError> parseLine(std::span<const Token> tokens, const AppResolver& appResolver, Date now);

// The identity an identity text names by itself: "path:…", "system:bundle.id" or
// "TEAMID12AB:bundle.id"; nothing otherwise.
std::optional<AppIdentity> appIdentity(std::string_view identityText);
// The destination a text names: "*", a range, an address, "*." and a domain, or a host.
std::optional<RemoteMatcher> remote(std::string_view text);
bool isValidHostName(std::string_view text);
// "443", "3478-3481" or "80-" (one port); nothing for 0, numbers above 65535 or a falling range.
std::optional<PortRange> portRange(std::string_view text);

}  // namespace tolva::RuleFile
