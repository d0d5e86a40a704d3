#include <fmt/format.h>

#include <algorithm>

#include "foundation/InternetDateTime.h"
#include "foundation/Text.h"
#include "foundation/Unicode.h"
#include "rulelist/RuleFile.h"
#include "rulelist/RuleFileEscapes.h"

namespace tolva::RuleFile {
namespace {

constexpr std::size_t actionWidth = 6;
constexpr std::size_t appColumnLimit = 60;
constexpr std::size_t destinationColumnLimit = 48;
constexpr std::string_view arrow = "  ->  ";
constexpr std::string_view optionSeparator = "  ";

constexpr std::string_view grammar =
    "#\n"
    "# [off] allow|deny  <app>  ->  <remote>  [port N|N-M] [tcp|udp] [out|in|both] [until-restart] "
    "[note \"\u2026\"]\n"
    "#   app:    *  |  \"Name\"  |  \"Name\" <TEAMID:bundle.id>  |  \"Name\" <system:bundle.id>  |  "
    "\"Name\" <path:/usr/local/bin/x>\n"
    "#   remote: *  |  *.example.com  |  api.example.com  |  1.2.3.4  |  10.0.0.0/8  |  2001:db8::/32\n"
    "#   [profile \"Home\"] / [profile *] and [group \"Work\"] / [group *] apply to the lines below them.\n";

std::string destinationText(const RemoteMatcher& remote) {
    switch (remote.kind()) {
        case RemoteMatcher::Kind::any: return "*";
        case RemoteMatcher::Kind::domain: return "*." + remote.text();
        case RemoteMatcher::Kind::host:
        case RemoteMatcher::Kind::ip:
        case RemoteMatcher::Kind::cidr: return remote.text();
    }
    return "*";
}

std::vector<std::string> optionTexts(const Rule& rule) {
    std::vector<std::string> options;
    if (rule.port) {
        options.push_back(rule.port->lower == rule.port->upper
                              ? fmt::format("port {}", rule.port->lower)
                              : fmt::format("port {}-{}", rule.port->lower, rule.port->upper));
    }
    if (rule.proto != NetProto::any) options.emplace_back(rawValue(rule.proto));
    if (rule.direction == Direction::inbound) options.emplace_back("in");
    if (rule.direction == Direction::both) options.emplace_back("both");
    const auto lifetime = rule.lifetime.kind();
    if (lifetime == Lifetime::Kind::untilRestart || lifetime == Lifetime::Kind::untilAppQuits)
        options.emplace_back("until-restart");
    if (rule.note && !rule.note->empty()) options.push_back("note " + quoted(*rule.note));
    return options;
}

// Spaces after `text` up to `width` user-perceived characters; none when it is already as wide.
void appendPadded(std::string& line, std::string_view text, std::size_t width) {
    line.append(text);
    const std::size_t count = unicode::characterCount(text);
    if (count < width) line.append(width - count, ' ');
}

std::string ruleLine(const Rule& rule, std::string_view app, std::string_view destination, std::size_t appWidth,
                     std::size_t destinationWidth) {
    std::string line;
    if (!rule.enabled) line.append("off ");
    appendPadded(line, rawValue(rule.action), actionWidth);
    line.push_back(' ');
    if (rule.isQuick()) line.append("quick ");
    appendPadded(line, app, appWidth);
    line.append(arrow);
    const auto options = optionTexts(rule);
    if (options.empty()) {
        line.append(destination);
    } else {
        appendPadded(line, destination, destinationWidth);
        for (const auto& option : options) line.append(optionSeparator).append(option);
    }
    return std::string(text::trimmingSpacesAndTabs(line));
}

// At least the bytes that a rule's line and the section lines before it take, padding included.
std::size_t lineRoom(const Rule& rule, std::string_view app, std::string_view destination) {
    constexpr std::size_t markersAndOptions = 160;  // "off", action, "quick", arrow, port … lifetime
    const auto quotedSize = [](const std::optional<std::string>& text) { return text ? 2 * text->size() + 2 : 1; };
    return app.size() + appColumnLimit + destination.size() + destinationColumnLimit + markersAndOptions +
           quotedSize(rule.note) + quotedSize(rule.profile) + quotedSize(rule.group) + 2 * sizeof("[profile ]\n");
}

std::string sectionValue(const std::optional<std::string>& name) { return name ? quoted(*name) : "*"; }

std::string identityText(const AppIdentity& app) { return app.signingID ? app.appKey() : "path:" + app.path; }

// A text as a message shows it: its escapes written out, so that it holds no line break.
std::string shown(std::string_view text) {
    std::string result;
    appendEscaped(result, unicode::isValidUTF8(text) ? std::string(text) : unicode::repairingUTF8(text));
    return "\u201C" + result + "\u201D";
}

// Whether `destination` reads back as the same kind of destination: a host, say, that reads
// as any destination or a domain would widen the rule.
bool readsBackAlike(const RemoteMatcher& remote, std::string_view destination) {
    const std::string line = "allow * -> " + std::string(destination);
    const auto tokens = tokenize(line);
    if (!tokens || tokens->size() != 4 || (*tokens)[3] != Token::word(std::string(destination))) return false;
    const auto read = RuleFile::remote(destination);
    if (!read) return false;
    // A range of one address reads back as that address.
    return read->kind() == remote.kind() ||
           (remote.kind() == RemoteMatcher::Kind::cidr && read->kind() == RemoteMatcher::Kind::ip);
}

// Why the file cannot hold `rule`, whose destination text is `destination`; nothing when it can.
std::optional<ExportError> unwritable(const Rule& rule, std::string_view destination) {
    const std::string subject = rule.app ? "the rule for " + shown(rule.app->displayName()) : "a rule for any app";
    const auto refused = [&](std::string_view reason) {
        return ExportError{"Can't export " + subject + " to " + shown(destination) + ": " + std::string(reason) + "."};
    };
    if (!readsBackAlike(rule.remote, destination)) {
        return ExportError{"Can't export " + subject + ": " + shown(destination) +
                           " is not a valid host, domain, IP, or range."};
    }
    const std::pair<const std::optional<std::string>*, std::string_view> texts[] = {
        {&rule.note, "its note"}, {&rule.profile, "its profile's name"}, {&rule.group, "its group's name"}};
    for (const auto& [text, what] : texts) {
        if (*text && !unicode::isValidUTF8(**text)) return refused(std::string(what) + " is not UTF-8 text");
    }
    if (!rule.app) return std::nullopt;
    const std::string identity = identityText(*rule.app);
    if (!unicode::isValidUTF8(identity)) return refused("its app's identity is not UTF-8 text");
    // A program's path may hold anything; the other identities are read back by their key alone.
    if (rule.app->signingID) {
        if (unicode::containsWhitespace(identity)) return refused("its app's identity holds white space");
        if (identity.starts_with("path:")) return refused("its app's identity reads as a program's path");
    }
    return std::nullopt;
}

}  // namespace

std::string quoted(std::string_view text) {
    std::string result;
    result.reserve(text.size() + 2);
    result.push_back('"');
    appendEscaped(result, text);
    result.push_back('"');
    return result;
}

std::string appText(const std::optional<AppIdentity>& app) {
    if (!app) return "*";
    const std::string identity = identityText(*app);
    // An identity runs to the first ">": one that holds it, or anything that needs an escape, is
    // written quoted inside the brackets.
    const bool plain = identity.find('>') == std::string::npos && !needsEscapes(identity);
    return quoted(app->displayName()) + " <" + (plain ? identity : quoted(identity)) + ">";
}

std::expected<std::string, ExportError> exportRules(std::span<const Rule> rules, Date date) {
    std::vector<std::string> apps;
    std::vector<std::string> destinations;
    apps.reserve(rules.size());
    destinations.reserve(rules.size());
    std::size_t appWidth = 1;
    std::size_t destinationWidth = 1;
    // Room for every line, so that the text is never copied as it grows; pages of the room that
    // stay unwritten are never touched.
    std::size_t room = grammar.size() + 128;
    for (const auto& rule : rules) {
        apps.push_back(appText(rule.app));
        destinations.push_back(destinationText(rule.remote));
        if (auto problem = unwritable(rule, destinations.back())) return std::unexpected(std::move(*problem));
        room += lineRoom(rule, apps.back(), destinations.back());
        appWidth = std::max(appWidth, std::min(unicode::characterCount(apps.back()), appColumnLimit));
        destinationWidth =
            std::max(destinationWidth, std::min(unicode::characterCount(destinations.back()), destinationColumnLimit));
    }

    std::string text = fmt::format("# Sentora rules \u00B7 format 1\n# Exported {} \u00B7 {} rule{}\n",
                                   InternetDateTime::format(date), rules.size(), rules.size() == 1 ? "" : "s");
    text.reserve(room);
    text.append(grammar);
    // The first rule always gets both section lines, even for no profile and no group.
    std::optional<std::string> lastProfile;
    std::optional<std::string> lastGroup;
    for (std::size_t i = 0; i < rules.size(); ++i) {
        const Rule& rule = rules[i];
        if (i == 0 || lastProfile != rule.profile) {
            text.append("\n[profile ").append(sectionValue(rule.profile)).append("]\n");
            lastProfile = rule.profile;
        }
        if (i == 0 || lastGroup != rule.group) {
            text.append("[group ").append(sectionValue(rule.group)).append("]\n");
            lastGroup = rule.group;
        }
        text.append(ruleLine(rule, apps[i], destinations[i], appWidth, destinationWidth)).push_back('\n');
    }
    return text;
}

}  // namespace tolva::RuleFile
