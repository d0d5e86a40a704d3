#include <algorithm>
#include <charconv>

#include "CodeSigning.h"
#include "foundation/Text.h"
#include "foundation/Unicode.h"
#include "hosts/HostInput.h"
#include "net/CIDR.h"
#include "net/IPAddress.h"
#include "net/IPList.h"
#include "rulelist/RuleFile.h"
#include "rulelist/RuleFileMessages.h"

namespace tolva::RuleFile {
namespace {

constexpr std::size_t hostNameLimit = 253;
constexpr std::size_t teamIDLength = 10;
constexpr std::string_view pathPrefix = "path:";
constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";
// The key prefix of the operating system's own programs, which have no team.
constexpr std::string_view platformTeam = "system";

std::unexpected<ParseError> failure(std::string message) { return std::unexpected(ParseError{std::move(message)}); }
std::unexpected<ParseError> failure(std::string_view message) { return failure(std::string(message)); }

// Calls `visit` with every line of `text`. Each line break character ends a line on its own, so a
// CR LF pair counts as two breaks, as the line numbers of issues count them.
template <class Visit>
void forEachLine(std::string_view text, Visit&& visit) {
    std::size_t start = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        if (const std::size_t length = text::lineBreakLength(text, i)) {
            visit(text.substr(start, i - start));
            i += length;
            start = i;
        } else {
            ++i;
        }
    }
    visit(text.substr(start));
}

bool isWord(const Token* token, std::string_view keyword) {
    return token && token->kind() == Token::Kind::word && unicode::lowercased(token->text()) == keyword;
}

// The tokens of one line, read front to back.
class TokenReader {
public:
    explicit TokenReader(std::span<const Token> tokens) : tokens_(tokens) {}

    const Token* peek() const { return next_ < tokens_.size() ? &tokens_[next_] : nullptr; }
    const Token* take() { return next_ < tokens_.size() ? &tokens_[next_++] : nullptr; }
    // Takes the next token when it is `keyword` in any case.
    bool takeWord(std::string_view keyword) {
        if (!isWord(peek(), keyword)) return false;
        ++next_;
        return true;
    }

private:
    std::span<const Token> tokens_;
    std::size_t next_ = 0;
};

struct AppReference {
    bool anyApp = false;
    std::optional<std::string> name;
    std::optional<std::string> identity;
};

std::expected<AppReference, ParseError> readApp(TokenReader& reader) {
    const Token* token = reader.take();
    if (!token || token->kind() == Token::Kind::section || token->kind() == Token::Kind::arrow)
        return failure(Messages::expectedApp);
    AppReference app;
    if (token->kind() == Token::Kind::identity) {
        app.identity = token->text();
        return app;
    }
    if (token->kind() == Token::Kind::word && token->text() == "*")
        app.anyApp = true;
    else
        app.name = token->text();
    if (const Token* next = reader.peek(); next && next->kind() == Token::Kind::identity) {
        app.identity = next->text();
        reader.take();
    }
    return app;
}

std::expected<std::optional<AppIdentity>, ParseError> resolveApp(const AppReference& app,
                                                                 const AppResolver& appResolver) {
    if (app.anyApp) return std::nullopt;
    if (appResolver) {
        if (auto resolved = appResolver(app.identity, app.name)) return resolved;
    }
    if (app.identity) {
        if (auto decoded = appIdentity(*app.identity)) return decoded;
    }
    return failure("unknown app \u201C" + app.name.value_or(app.identity.value_or("")) +
                   "\u201D (not seen by Sentora yet; add its <identity>)");
}

std::expected<void, ParseError> readOptions(TokenReader& reader, Rule& rule) {
    while (const Token* token = reader.take()) {
        if (token->kind() != Token::Kind::word) return failure(Messages::unexpectedText);
        const std::string option = unicode::lowercased(token->text());
        if (option == "port") {
            const Token* value = reader.take();
            const auto range = value && value->kind() == Token::Kind::word ? portRange(value->text()) : std::nullopt;
            if (!range) return failure(Messages::badPort);
            rule.port = range;
        } else if (const auto proto = fromRawValue<NetProto>(option); proto && *proto != NetProto::any) {
            rule.proto = *proto;
        } else if (option == "out" || option == "in" || option == "both") {
            rule.direction =
                option == "out" ? Direction::outbound : (option == "in" ? Direction::inbound : Direction::both);
        } else if (option == "quick") {
            rule.setQuick(true);
        } else if (option == "forever") {
            rule.lifetime = Lifetime::forever();
        } else if (option == "until-restart" || option == "until-quit") {
            rule.lifetime = Lifetime::untilRestart();
        } else if (option == "note") {
            const Token* value = reader.take();
            if (!value || value->kind() != Token::Kind::quoted) return failure(Messages::noteNeedsText);
            rule.note = value->text();
        } else {
            return failure("unknown option \u201C" + token->text() + "\u201D");
        }
    }
    return {};
}

// A decimal port from 1 to 65535, with an optional leading "+".
std::optional<std::uint16_t> portNumber(std::string_view text) {
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty() || !std::ranges::all_of(text, text::isASCIIDigit)) return std::nullopt;
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 1 || value > 65535) return std::nullopt;
    return static_cast<std::uint16_t>(value);
}

// A host or domain name as a rule keeps it (lower case, no final dot), when both the name as
// written and that form are valid: the export writes the kept form, which must read back.
std::optional<std::string> storedName(std::string_view text) {
    if (!isValidHostName(text)) return std::nullopt;
    std::string storage;
    const std::string_view name = HostInput::normalizedHost(text, storage);
    if (name.data() != text.data() && !isValidHostName(name)) return std::nullopt;
    return std::string(name);
}

}  // namespace

Result parse(std::string_view text, const AppResolver& appResolver, Date now) {
    // The list grows as rules are read: room reserved per line would follow what the text claims
    // (a file of nothing but line feeds), not what it holds.
    Result result;
    std::optional<std::string> profile;
    std::optional<std::string> group;
    int lineNumber = 0;
    // Editors that save UTF-8 with a byte-order mark put it before the first line.
    if (text.starts_with(byteOrderMark)) text.remove_prefix(byteOrderMark.size());
    forEachLine(text, [&](std::string_view line) {
        ++lineNumber;
        auto tokens = tokenize(line);
        if (!tokens) {
            result.issues.push_back(Issue{lineNumber, std::move(tokens.error().message)});
            return;
        }
        if (tokens->empty()) return;
        if (const auto* section = std::get_if<Token::Section>(&tokens->front().value())) {
            if (section->name == "profile")
                profile = section->value;
            else if (section->name == "group")
                group = section->value;
            else
                result.issues.push_back(Issue{lineNumber, "unknown section [" + section->name + "]"});
            return;
        }
        auto rule = parseLine(*tokens, appResolver, now);
        if (!rule) {
            result.issues.push_back(Issue{lineNumber, std::move(rule.error().message)});
            return;
        }
        rule->profile = profile;
        rule->group = group;
        result.rules.push_back(std::move(*rule));
    });
    return result;
}

std::expected<Rule, ParseError> parseLine(std::span<const Token> tokens, const AppResolver& appResolver, Date now) {
    TokenReader reader(tokens);
    Rule rule;
    rule.id = UUID::random();
    rule.createdAt = now;
    if (reader.takeWord("off"))
        rule.enabled = false;
    else
        reader.takeWord("on");

    if (reader.takeWord("allow"))
        rule.action = Action::allow;
    else if (reader.takeWord("deny"))
        rule.action = Action::deny;
    else
        return failure(Messages::expectedAction);
    if (reader.takeWord("quick")) rule.setQuick(true);

    auto app = readApp(reader);
    if (!app) return std::unexpected(std::move(app.error()));
    // A program path may hold spaces; other identities never do, so one with white space was
    // cut short.
    if (app->identity && !app->identity->starts_with(pathPrefix) && unicode::containsWhitespace(*app->identity))
        return failure(Messages::cutShort);
    if (const Token* arrow = reader.take(); !arrow || arrow->kind() != Token::Kind::arrow)
        return failure(Messages::missingArrow);
    auto identity = resolveApp(*app, appResolver);
    if (!identity) return std::unexpected(std::move(identity.error()));
    rule.app = std::move(*identity);

    const Token* destination = reader.take();
    if (!destination) return failure(Messages::missingDestination);
    if (destination->kind() != Token::Kind::word && destination->kind() != Token::Kind::quoted)
        return failure(Messages::badDestination);
    auto remoteMatcher = remote(destination->text());
    if (!remoteMatcher)
        return failure("\u201C" + destination->text() + "\u201D is not a valid host, domain, IP, or range");
    rule.remote = std::move(*remoteMatcher);

    if (auto options = readOptions(reader, rule); !options) return std::unexpected(std::move(options.error()));
    return rule;
}

std::optional<AppIdentity> appIdentity(std::string_view identityText) {
    if (identityText.starts_with(pathPrefix))
        return AppIdentity{std::nullopt, std::nullopt, std::string(identityText.substr(pathPrefix.size())), false,
                           false};
    // Split once at a colon, passing over empty pieces.
    const std::string_view text =
        identityText.substr(std::min(identityText.find_first_not_of(':'), identityText.size()));
    const auto colon = text.find(':');
    if (colon == std::string_view::npos || colon + 1 == text.size()) return std::nullopt;
    const std::string_view team = text.substr(0, colon);
    std::string signingID(text.substr(colon + 1));
    if (team == platformTeam) return AppIdentity{std::move(signingID), std::nullopt, "", true, false};
    const auto characters = unicode::characters(team);
    const bool isTeamID =
        characters.size() == teamIDLength && std::ranges::all_of(characters, [](std::string_view c) {
            const auto codePoint = unicode::firstCodePoint(c);
            return codePoint && ((unicode::isUppercase(*codePoint) && unicode::isLetter(*codePoint)) ||
                                 unicode::isNumeric(*codePoint));
        });
    // A package's, Flatpak's or snap's app is named by its publisher, as the identity layer names it.
    const bool isPublisher =
        std::ranges::find(platform::PublisherTeam::all, team) != std::end(platform::PublisherTeam::all);
    if (!isTeamID && !isPublisher) return std::nullopt;
    return AppIdentity{std::move(signingID), std::string(team), "", false, false};
}

std::optional<RemoteMatcher> remote(std::string_view text) {
    if (text == "*") return RemoteMatcher::any();
    if (text.find('/') != std::string_view::npos) {
        const auto range = CIDR::parse(text);
        if (!range) return std::nullopt;
        // A range of one address is that address, so that it is written and read back alike.
        if (range->prefixLength == range->network.bitWidth()) return RemoteMatcher::ip(range->network.description());
        return RemoteMatcher::cidr(IPList::canonicalEntry(text).value_or(std::string(text)));
    }
    if (const auto address = IPAddress::parse(text)) return RemoteMatcher::ip(address->description());
    if (text.starts_with("*.")) {
        auto domain = storedName(text.substr(2));
        if (!domain) return std::nullopt;
        return RemoteMatcher::domain(std::move(*domain));
    }
    if (auto host = storedName(text)) return RemoteMatcher::host(std::move(*host));
    return std::nullopt;
}

bool isValidHostName(std::string_view text) {
    const auto characters = unicode::characters(text);
    if (characters.empty() || characters.size() > hostNameLimit) return false;
    bool hasEmptyLabel = false;
    bool hasName = false;  // a text of digits and dots is an address, not a name
    std::size_t labelLength = 0;
    std::size_t named = characters.size();  // without the final dots
    while (named > 0 && characters[named - 1] == ".") --named;
    for (const auto character : std::span(characters).first(named)) {
        if (character == ".") {
            hasEmptyLabel = hasEmptyLabel || labelLength == 0;
            labelLength = 0;
            continue;
        }
        ++labelLength;
        if (character == "-" || character == "_") {
            hasName = true;
            continue;
        }
        const auto c = unicode::firstCodePoint(character);
        if (!c || !(unicode::isLetter(*c) || unicode::isNumeric(*c))) return false;
        hasName = hasName || !unicode::isNumeric(*c);
    }
    // Only the final dots may leave labels empty: "a..b." has no name to keep once they go.
    return !hasEmptyLabel && hasName;
}

std::optional<PortRange> portRange(std::string_view text) {
    const auto pieces = text::splitDroppingEmpty(text, "-");
    if (pieces.empty() || pieces.size() > 2) return std::nullopt;
    const auto lower = portNumber(pieces.front());
    const auto upper = portNumber(pieces.back());
    if (!lower || !upper || *upper < *lower) return std::nullopt;
    return PortRange{*lower, *upper};
}

}  // namespace tolva::RuleFile
