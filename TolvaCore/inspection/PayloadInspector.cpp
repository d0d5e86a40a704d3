#include "inspection/PayloadInspector.h"

#include <unicode/regex.h>
#include <unicode/uniset.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <cstdlib>
#include <memory>
#include <set>

#include "foundation/Localization.h"
#include "foundation/Unicode.h"

namespace tolva {
namespace {

using Kind = PayloadInspector::Kind;

// The vendors' published token prefixes: OpenAI "sk-" (Anthropic "sk-ant-"), AWS access key
// ids "AKIA", GitHub "ghp_" and "gho_"/"ghu_"/"ghs_"/"ghr_", Slack "xoxb-"/"xoxa-"/"xoxp-"/
// "xoxr-"/"xoxs-", Google API keys "AIza".
constexpr const char* apiKeyPattern =
    R"(\b(?:sk-(?:ant-)?[A-Za-z0-9_\-]{20,}|AKIA[A-Z0-9]{16}|ghp_[A-Za-z0-9]{36}|gh[ousr]_[A-Za-z0-9]{36})"
    R"(|xox[baprs]-[A-Za-z0-9\-]{10,}|AIza[A-Za-z0-9_\-]{35})\b)"
    R"(|Bearer\s+[A-Za-z0-9\-._~+/]{20,}=*)";

// The lengths are those that mail and DNS allow (a local part of at most 64 characters, a
// domain of at most 255, a last label of at most 63), and the local part never gives characters
// back: with unbounded runs a crafted payload of 64 KiB takes tens of seconds to search.
constexpr const char* emailPattern = R"((?i)\b[A-Z0-9._%+\-]{1,64}+@[A-Z0-9.\-]{1,255}\.[A-Z]{2,63}\b)";
// What follows the at sign of an address, tried once per at sign (see `findEmails`).
constexpr const char* emailDomainPattern = R"((?i)@[A-Z0-9.\-]{1,255}\.[A-Z]{2,63}\b)";
constexpr int32_t emailLocalPartLimit = 64;

struct PatternRow {
    Kind kind;
    const char* source;
};

constexpr PatternRow patternSources[] = {
    {Kind::creditCard, R"((?<!\d)(?:\d[ -]?){12,18}\d(?!\d))"},
    {Kind::iban, R"(\b[A-Z]{2}\d{2}(?:[ ]?[A-Z0-9]){11,30}\b)"},
    {Kind::apiKey, apiKeyPattern},
    {Kind::password, R"((?i)["']?(?:password|passwd|pwd|mot_de_passe|motdepasse)["']?\s*[:=]\s*["']?[^"'&\s,}]{3,})"},
    {Kind::email, emailPattern},
};

struct CompiledRow {
    Kind kind;
    std::unique_ptr<icu::RegexPattern> pattern;
};

std::unique_ptr<icu::RegexPattern> compiled(const char* source) {
    UParseError parseError{};
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexPattern> pattern(
        icu::RegexPattern::compile(icu::UnicodeString::fromUTF8(source), 0, parseError, status));
    if (U_FAILURE(status)) std::abort();  // the patterns are fixed: a programming error
    return pattern;
}

// Compiled on first use (a function-local static is initialised once, safely across threads)
// and only read afterwards; ICU patterns may be shared between threads.
const std::vector<CompiledRow>& patterns() {
    static const std::vector<CompiledRow> table = [] {
        std::vector<CompiledRow> rows;
        for (const auto& [kind, source] : patternSources) rows.push_back({kind, compiled(source)});
        return rows;
    }();
    return table;
}

const icu::RegexPattern& emailDomain() {
    static const std::unique_ptr<icu::RegexPattern> pattern = compiled(emailDomainPattern);
    return *pattern;
}

// Calls `visit` with the start and end of each match of `pattern`, left to right, not
// overlapping.
template <class Visit>
void findAll(const icu::RegexPattern& pattern, const icu::UnicodeString& input, Visit visit) {
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<icu::RegexMatcher> matcher(pattern.matcher(input, status));
    if (U_FAILURE(status)) return;
    while (matcher->find(status) && U_SUCCESS(status)) visit(matcher->start(status), matcher->end(status));
}

// The characters of an address's local part as the case-insensitive pattern reads them (case
// folding adds a few beyond ASCII, such as the long s and the Kelvin sign).
const icu::UnicodeSet& localPartCharacters() {
    static const icu::UnicodeSet set = [] {
        UErrorCode status = U_ZERO_ERROR;
        icu::UnicodeSet characters(icu::UnicodeString(u"[A-Z0-9._%+\\-]"), status);
        if (U_FAILURE(status)) std::abort();  // a fixed set: a programming error
        characters.closeOver(USET_CASE_INSENSITIVE);
        characters.freeze();
        return characters;
    }();
    return set;
}

// The same matches as `findAll` with the e-mail pattern, found from the at signs: an address
// holds exactly one, its domain part depends only on where that one is, and its local part is
// the end of the run of local-part characters just before it, at most 64 long. So the domain is
// tried once per at sign and the whole pattern only from the start of that run, where the first
// match is the one a left-to-right search finds; starting earlier would only retry the pattern
// from every position before the run. Payloads without an at sign cost nothing.
template <class Visit>
void findEmails(const icu::RegexPattern& pattern, const icu::UnicodeString& input, Visit visit) {
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<icu::RegexMatcher> domain(emailDomain().matcher(input, status));
    const std::unique_ptr<icu::RegexMatcher> address(pattern.matcher(input, status));
    if (U_FAILURE(status)) return;
    for (auto* matcher : {domain.get(), address.get()}) {
        matcher->useTransparentBounds(true);  // word boundaries and look-behind see past the region
        matcher->useAnchoringBounds(false);
    }
    const auto& local = localPartCharacters();
    int32_t searchFrom = 0;
    for (int32_t at = input.indexOf(u'@'); at >= 0; at = input.indexOf(u'@', std::max(at + 1, searchFrom))) {
        int32_t runStart = at;
        while (runStart > std::max(searchFrom, at - emailLocalPartLimit) &&
               local.contains(input.char32At(runStart - 1)))
            runStart = input.moveIndex32(runStart, -1);
        if (runStart == at) continue;
        domain->region(at, input.length(), status);
        if (U_FAILURE(status) || !domain->lookingAt(status)) continue;
        address->region(runStart, domain->end(status), status);
        if (U_SUCCESS(status) && address->find(status) && U_SUCCESS(status)) {
            visit(address->start(status), address->end(status));
            searchFrom = address->end(status);
        }
    }
}

std::string utf8(const icu::UnicodeString& text) {
    std::string result;
    text.toUTF8String(result);
    return result;
}

icu::UnicodeString firstCodePoints(const icu::UnicodeString& text, int32_t count) {
    return text.tempSubString(0, text.moveIndex32(0, count));
}

icu::UnicodeString lastCodePoints(const icu::UnicodeString& text, int32_t count) {
    return text.tempSubString(text.moveIndex32(text.length(), -count));
}

constexpr const char* bullet = "\u2022";
constexpr const char* ellipsis = "\u2026";

std::optional<std::string> maskedCardNumber(const icu::UnicodeString& match) {
    icu::UnicodeString digits;
    for (int32_t i = 0; i < match.length(); i = match.moveIndex32(i, 1)) {
        const UChar32 c = match.char32At(i);
        if (unicode::isNumeric(static_cast<char32_t>(c))) digits.append(c);
    }
    const int32_t count = digits.countChar32();
    if (count < 13 || count > 19 || !PayloadInspector::luhnValid(utf8(digits))) return std::nullopt;
    return std::string(bullet) + bullet + bullet + bullet + " " + utf8(lastCodePoints(digits, 4));
}

std::optional<std::string> maskedIBAN(icu::UnicodeString match) {
    match.findAndReplace(u" ", u"");
    if (!PayloadInspector::ibanValid(utf8(match))) return std::nullopt;
    return utf8(firstCodePoints(match, 4)) + ellipsis + utf8(lastCodePoints(match, 3));
}

std::string maskedEmail(const icu::UnicodeString& match) {
    std::vector<icu::UnicodeString> parts;
    int32_t start = 0;
    while (start <= match.length()) {
        int32_t at = match.indexOf(u'@', start);
        if (at < 0) at = match.length();
        if (at > start) parts.push_back(match.tempSubString(start, at - start));
        start = at + 1;
    }
    if (parts.empty()) return std::string(bullet) + bullet + bullet + "@";
    return utf8(firstCodePoints(parts.front(), 1)) + bullet + bullet + bullet + "@" + utf8(parts.back());
}

std::optional<std::string> masked(Kind kind, const icu::UnicodeString& match) {
    switch (kind) {
        case Kind::creditCard: return maskedCardNumber(match);
        case Kind::iban: return maskedIBAN(match);
        case Kind::apiKey: return utf8(firstCodePoints(match, 6)) + ellipsis;
        case Kind::password: return std::string("password=") + bullet + bullet + bullet;
        case Kind::email: return maskedEmail(match);
    }
    return std::nullopt;
}

// Calls `visit` (kind, start, end, masked form) for each finding in `input`, in kind order and,
// within a kind, in text order.
template <class Visit>
void forEachFinding(const icu::UnicodeString& input, Visit visit) {
    for (const auto& [kind, pattern] : patterns()) {
        const auto keep = [&, kind = kind](int32_t start, int32_t end) {
            if (auto mask = masked(kind, input.tempSubString(start, end - start)))
                visit(kind, start, end, std::move(*mask));
        };
        if (kind == Kind::email) {
            findEmails(*pattern, input, keep);
        } else {
            findAll(*pattern, input, keep);
        }
    }
}

// Calls `visit` with each code point of UTF-8 `text`, from the last to the first; false as soon
// as `visit` refuses one or the text is not valid UTF-8.
template <class Visit>
bool eachCodePointBackwards(std::string_view text, Visit visit) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    int32_t offset = static_cast<int32_t>(text.size());
    while (offset > 0) {
        UChar32 c;
        U8_PREV(bytes, 0, offset, c);
        if (c < 0 || !visit(static_cast<char32_t>(c))) return false;
    }
    return true;
}

}  // namespace

std::vector<PayloadInspector::Finding> PayloadInspector::scan(std::span<const std::uint8_t> bytes, std::size_t limit) {
    const auto scanned = bytes.first(std::min(limit, bytes.size()));
    const std::string text =
        unicode::repairingUTF8(std::string_view(reinterpret_cast<const char*>(scanned.data()), scanned.size()));
    std::vector<Finding> findings;
    forEachFinding(icu::UnicodeString::fromUTF8(text), [&](Kind kind, int32_t, int32_t, std::string mask) {
        findings.push_back({kind, std::move(mask)});
    });
    return findings;
}

std::string PayloadInspector::redacted(std::string_view text) {
    struct Span {
        int32_t start, end;
        std::string mask;
    };
    const icu::UnicodeString input = icu::UnicodeString::fromUTF8(unicode::repairingUTF8(text));
    std::vector<Span> spans;
    forEachFinding(input, [&](Kind, int32_t start, int32_t end, std::string mask) {
        spans.push_back({start, end, std::move(mask)});
    });
    std::ranges::sort(spans, {}, &Span::start);

    // Overlapping findings (a card number inside a password) are covered by the first one's mask.
    std::string result;
    int32_t written = 0;
    for (const auto& span : spans) {
        if (span.end <= written) continue;
        if (span.start >= written) {
            result += utf8(input.tempSubString(written, span.start - written));
            result += span.mask;
        }
        written = span.end;
    }
    return result + utf8(input.tempSubString(written));
}

std::string PayloadInspector::label(Kind kind) {
    switch (kind) {
        case Kind::creditCard: return localized("Card number");
        case Kind::iban: return localized("Bank account (IBAN)");
        case Kind::apiKey: return localized("API key or token");
        case Kind::password: return localized("Password");
        case Kind::email: return localized("Email address");
    }
    return {};
}

bool PayloadInspector::luhnValid(std::string_view digits) {
    std::int64_t sum = 0;
    bool doubled = false;
    std::set<char32_t> distinct;
    const bool allNumeric = eachCodePointBackwards(digits, [&](char32_t c) {
        const auto value = unicode::wholeNumberValue(c);
        if (!value) return false;
        std::int64_t term = doubled ? *value * 2 : *value;
        if (doubled && term > 9) term -= 9;
        sum += term;
        doubled = !doubled;
        distinct.insert(c);
        return true;
    });
    return allNumeric && sum % 10 == 0 && distinct.size() > 1;
}

bool PayloadInspector::ibanValid(std::string_view text) {
    if (unicode::codePointCount(text) < 15) return false;
    const icu::UnicodeString iban = icu::UnicodeString::fromUTF8(text);
    const int32_t rotation = iban.moveIndex32(0, 4);
    const icu::UnicodeString rearranged = iban.tempSubString(rotation) + iban.tempSubString(0, rotation);
    std::int64_t remainder = 0;
    for (int32_t i = 0; i < rearranged.length(); i = rearranged.moveIndex32(i, 1)) {
        const UChar32 c = rearranged.char32At(i);
        if (const auto value = unicode::wholeNumberValue(static_cast<char32_t>(c))) {
            remainder = (remainder * 10 + *value) % 97;
        } else if (c >= 'A' && c <= 'Z') {
            remainder = (remainder * 100 + (c - 55)) % 97;
        } else {
            return false;
        }
    }
    return remainder == 1;
}

}  // namespace tolva
