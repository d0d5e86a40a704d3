/*
 * Finds what a host is for by cutting its name into runs of letters and looking each run up in
 * fixed keyword lists. A run must equal a keyword as a whole: `logs.example.com` counts as
 * telemetry, `blogs.example.com` does not. `concepts` scans ASCII names in a fixed buffer and
 * sends other names through `tokens`, which allocates. The two paths must keep splitting names
 * alike, so a change to one belongs in the other.
 */
#include "autopilot/HostConcepts.h"

#include <algorithm>
#include <array>
#include <bit>

#include "foundation/ShortTextMap.h"
#include "foundation/Unicode.h"
#include "json/JSONCoding.h"
#include "net/IPAddress.h"

namespace tolva {

int HostConceptSet::size() const { return std::popcount(bits_); }

std::vector<HostConcept> HostConceptSet::sorted() const {
    std::vector<HostConcept> list;
    forEachSorted([&](HostConcept c) { list.push_back(c); });
    return list;
}

namespace HostConcepts {
namespace {

constexpr std::string_view telemetryWords[] = {
    "telemetry",   "metrics", "metric",  "events",  "event",  "collect",    "collector",
    "log",         "logs",    "logging", "stats",   "stat",   "statistics", "usage",
    "diagnostics", "diag",    "beacon",  "beacons", "vortex", "watson",     "insights",
};
constexpr std::string_view adsWords[] = {
    "ads",
    "adserver",
    "adservice",
    "adservices",
    "adsystem",
    "adnxs",
    "doubleclick",
    "googlesyndication",
    "googleadservices",
    "adsrvr",
    "pubads",
    "securepubads",
    "advertising",
    "admob",
    "adcolony",
    "applovin",
    "taboola",
    "outbrain",
    "criteo",
    "moatads",
    "adform",
    "smartadserver",
    "pubmatic",
    "rubiconproject",
};
constexpr std::string_view trackingWords[] = {
    "analytics", "tracking", "tracker",           "track",      "pixel",     "measurement",
    "amplitude", "mixpanel", "appsflyer",         "hotjar",     "fullstory", "mparticle",
    "braze",     "kochava",  "scorecardresearch", "quantserve", "chartbeat",
};
constexpr std::string_view crashWords[] = {
    "crash", "crashes", "crashlytics", "sentry", "bugsnag", "raygun", "instabug", "crashreport", "crashreports",
};
constexpr std::string_view signInWords[] = {
    "login", "auth", "oauth", "sso", "signin", "account", "accounts", "identity", "idmsa",
};
constexpr std::string_view updateWords[] = {
    "update", "updates", "swscan", "softwareupdate", "swcdn", "appcast", "upgrade",
};
constexpr std::string_view licensingWords[] = {"license", "licence", "licensing", "activation", "activate"};
constexpr std::string_view pushWords[] = {"push", "apns"};

// In declaration order of the concepts.
constexpr std::array<std::span<const std::string_view>, 8> keywordTable = {
    telemetryWords, adsWords, trackingWords, crashWords, signInWords, updateWords, licensingWords, pushWords,
};

// Computed from the lists, so a longer keyword widens the scan buffer by itself. It is 17 now,
// from words such as `googlesyndication`.
constexpr std::size_t longestKeyword = [] {
    std::size_t longest = 0;
    for (const auto words : keywordTable) {
        for (const auto word : words) longest = std::max(longest, word.size());
    }
    return longest;
}();

using ConceptByToken = ShortTextMap<HostConcept>;

const ConceptByToken& conceptByToken() {
    static const ConceptByToken table = [] {
        ConceptByToken byToken;
        for (std::size_t i = 0; i < keywordTable.size(); ++i) {
            // The list's index becomes the concept, so a list out of enum order would label its
            // words wrongly.
            for (const auto word : keywordTable[i]) byToken[word] = static_cast<HostConcept>(i);
        }
        return byToken;
    }();
    return table;
}

bool isASCII(std::string_view text) {
    // The cast matters where `char` is signed: bytes from 0x80 up would be negative there and pass
    // as ASCII.
    return std::ranges::all_of(text, [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool isASCIILetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Calls `visit` with each run of ASCII letters, lower-cased, that is short enough to be a keyword.
template <class Visit>
void forEachShortASCIIToken(std::string_view host, Visit&& visit) {
    std::array<char, longestKeyword> buffer{};
    std::size_t length = 0;
    bool tooLong = false;
    const auto finish = [&] {
        // The view points into the reused buffer, so a visitor must not keep it after returning.
        // Neighbouring separators leave the length at 0 and cause no visit.
        if (length > 0 && !tooLong) visit(std::string_view(buffer.data(), length));
        length = 0;
        tooLong = false;
    };
    for (const char c : host) {
        if (!isASCIILetter(c)) {
            finish();
        } else if (length == buffer.size()) {
            // The run already fills the buffer and goes on, so it is longer than any keyword. It
            // is dropped as a whole; cutting it short could produce a false match.
            tooLong = true;
        } else if (!tooLong) {
            // Setting this bit lower-cases an ASCII letter; it is correct only because other
            // characters were turned away above.
            buffer[length++] = static_cast<char>(c | 0x20);
        }
    }
    // A run that reaches the end of the name has no separator after it to close it.
    finish();
}

}  // namespace

std::span<const std::string_view> keywords(HostConcept hostConcept) {
    // The span refers to static tables, so it stays valid for callers to keep.
    return keywordTable[static_cast<std::size_t>(hostConcept)];
}

std::vector<std::string> tokens(std::string_view host) {
    const std::string lower = unicode::lowercased(host);
    // An address literal gives no words, which also covers the non-ASCII path of `concepts`.
    if (IPAddress::parse(lower)) return {};
    std::vector<std::string> words;
    std::string word;
    const auto finish = [&] {
        if (!word.empty()) words.push_back(std::move(word));
        // A moved-from string has no guaranteed content, so it is emptied before the next word
        // starts.
        word.clear();
    };
    const auto take = [&](std::string_view character, bool letter) {
        if (letter)
            word.append(character);
        else
            finish();
    };
    if (isASCII(lower)) {
        for (std::size_t i = 0; i < lower.size(); ++i)
            take(std::string_view(lower).substr(i, 1), isASCIILetter(lower[i]));
    } else {
        // A character is judged by how it starts and then kept or dropped whole, so its bytes are
        // never split between words.
        for (const auto character : unicode::characters(lower)) take(character, unicode::startsWithLetter(character));
    }
    finish();
    return words;
}

HostConceptSet concepts(std::string_view host) {
    HostConceptSet found;
    const auto match = [&](std::string_view token) {
        const auto& table = conceptByToken();
        // Several words may name the same concept; the set holds it once. Words outside the lists
        // are ignored.
        if (const HostConcept* hostConcept = table.find(token)) found.insert(*hostConcept);
    };
    // Every keyword is plain ASCII letters, so in an ASCII name only short ASCII runs can match.
    if (isASCII(host)) {
        forEachShortASCIIToken(host, match);
        // An address literal has no words; parsing is dearer than the scan, so only a name that
        // matched something is checked for being one.
        if (!found.empty() && IPAddress::parse(host)) return {};
    } else {
        for (const auto& token : tokens(host)) match(token);
    }
    return found;
}

}  // namespace HostConcepts
}  // namespace tolva

TOLVA_JSON_INSTANTIATE(tolva::HostConcept);
