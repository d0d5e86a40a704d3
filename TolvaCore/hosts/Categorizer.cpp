/*
 * Assigns a traffic category to a destination by asking several sources in turn and returning the
 * first answer. The constructor turns a decoded `File` into a suffix map and a range table;
 * `category` consults those, then falls back to the words of the host name and finally to the
 * port. `load` and `shared` turn every failure to find, read or decode the file into a categorizer
 * without tables, so the fallbacks still work. The field tables at the end tie the structs to
 * their JSON keys.
 */
#include "hosts/Categorizer.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>

#include "ResourceLocator.h"
#include "foundation/Text.h"
#include "hosts/HostInput.h"
#include "hosts/HostSuffixes.h"
#include "json/FieldCoding.h"

namespace tolva {
namespace {

// The span refers to one of the constant word arrays below and owns nothing.
struct KeywordList {
    Category category;
    std::span<const std::string_view> words;
};

constexpr std::string_view telemetryWords[] = {
    "telemetry", "metrics", "analytics", "events",         "event",       "collector", "collect",     "tracking",
    "track",     "tracker", "stats",     "stat",           "beacon",      "beacons",   "log",         "logs",
    "logging",   "crash",   "crashes",   "sentry",         "diagnostics", "insights",  "measurement", "pixel",
    "ingest",    "intake",  "rum",       "browser-intake", "vortex",      "watson",    "adservice",   "ads"};
constexpr std::string_view authWords[] = {"login",   "logon",  "auth", "oauth",    "oauth2", "sso", "accounts",
                                          "account", "signin", "idp",  "identity", "token",  "sts", "okta"};
constexpr std::string_view contentWords[] = {"cdn",   "static", "statics", "assets", "asset",    "media",
                                             "img",   "images", "image",   "video",  "download", "downloads",
                                             "dl",    "update", "updates", "cache",  "edge",     "content",
                                             "files", "fonts",  "storage", "blob",   "s3"};
constexpr std::string_view callWords[] = {"turn", "stun",   "relay", "voip",  "sip",
                                          "rtc",  "webrtc", "meet",  "calls", "call"};
constexpr std::string_view appWords[] = {"api",  "apis", "graph",    "gateway", "ws",  "wss", "push",
                                         "sync", "rpc",  "realtime", "socket",  "app", "chat"};

// Tried in this order; the first list with a matching word decides.
constexpr std::array<KeywordList, 5> keywordLists = {{
    {Category::telemetry, telemetryWords},
    {Category::auth, authWords},
    {Category::content, contentWords},
    {Category::calls, callWords},
    {Category::app, appWords},
}};

// Ports of real-time call media, inclusive.
constexpr std::pair<std::uint16_t, std::uint16_t> callPortRanges[] = {
    {3478, 3497}, {19302, 19309}, {8801, 8810}, {50000, 50059}, {16384, 16387}};

// A word matches a table word it equals, or one longer than four characters that it begins with
// ("telemetryv2" matches "telemetry"; "logger" does not match "log").
bool matches(std::string_view word, std::span<const std::string_view> tableWords) {
    return std::ranges::any_of(tableWords, [&](std::string_view tableWord) {
        // The length limit keeps short entries exact. "static" begins with the telemetry word
        // "stat", but that has only four characters, so "static" is passed over there and reaches
        // the content list.
        return word == tableWord || (tableWord.size() > 4 && word.starts_with(tableWord));
    });
}

// Each list is tried against all the words of the host before the next list gets a turn, so list
// order beats word position: "api-metrics.example.com" is telemetry because of "metrics", although
// "api" comes first in the name.
std::optional<Category> keywordCategory(std::string_view normalizedHost) {
    for (const auto& list : keywordLists) {
        if (text::anyNonEmptyPiece(normalizedHost, ".-",
                                   [&](std::string_view word) { return matches(word, list.words); }))
            return list.category;
    }
    return std::nullopt;
}

// Both ends count: 3478 and 3497 are call ports, 3498 is not.
bool isCallPort(std::uint16_t port) {
    return std::ranges::any_of(callPortRanges,
                               [&](const auto& range) { return range.first <= port && port <= range.second; });
}

}  // namespace

Categorizer::Categorizer(const File& file) {
    // Keys are stored in the same normal form that `category` gives the host, otherwise lookups
    // would miss. "Example.com" and "example.com." become one key, and `try_emplace` leaves the
    // first one's category in place.
    for (const auto& [suffix, category] : file.suffixes) {
        suffixes_.try_emplace(HostInput::normalizedHost(suffix), category);
    }
    std::vector<CIDR> cidrs;
    for (const auto& entry : file.ranges.value_or(std::vector<RangeEntry>{})) {
        // Both vectors grow together, so a position reported by `rangeTable_` is also the index of
        // its row in `ranges_`. A row that does not parse must enter neither, or all later
        // positions would shift.
        if (auto cidr = CIDR::parse(entry.cidr)) {
            cidrs.push_back(*cidr);
            ranges_.push_back(entry);
        }
    }
    rangeTable_ = AddressRangeTable(cidrs);
}

Categorizer Categorizer::load(const std::filesystem::path& file) {
    std::ifstream stream(file, std::ios::binary);
    if (!stream) return Categorizer();
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    const auto decoded = JSON::decode<File>(bytes);
    return decoded ? Categorizer(*decoded) : Categorizer();
}

const Categorizer& Categorizer::shared() {
    // The outcome is kept for the life of the process: if the resource is absent on first use, it
    // is not looked for again.
    static const Categorizer categorizer = [] {
        const auto file = platform::ResourceLocator::forModule("TolvaCore").resource("categories", "json");
        return file ? load(*file) : Categorizer();
    }();
    return categorizer;
}

Category Categorizer::category(std::optional<std::string_view> host, std::optional<std::string_view> ip, NetProto proto,
                               std::optional<std::uint16_t> port) const {
    // The security modes ask for every flow: plain lower-case hosts are used as they are.
    std::string storage;
    // The view points either into the caller's text or into `storage`, which therefore has to live
    // until the function returns. An empty host is treated like an absent one.
    const std::optional<std::string_view> normalized =
        host && !host->empty() ? std::optional<std::string_view>(HostInput::normalizedHost(*host, storage))
                               : std::nullopt;
    if (normalized) {
        // A table entry whose category is `unknown` still counts as an answer and ends the search;
        // only a missing entry lets the next source try.
        if (const auto found = suffixCategory(*normalized)) return *found;
    }
    if (ip) {
        // Text that is not an address is ignored, and the decision passes to the host name and
        // port.
        if (const auto address = IPAddress::parse(*ip)) {
            if (const auto found = rangeCategory(*address, proto, port)) return *found;
        }
    }
    // An address literal given as the host has no name words to read, so it goes straight to the
    // port check.
    if (normalized && !IPAddress::parse(*host)) {
        if (const auto found = keywordCategory(*normalized)) return *found;
    }
    // Only a definite TCP flow is excluded; `NetProto::any` still qualifies. With nothing else
    // known, UDP port 3478 gives `calls` and TCP port 3478 gives `unknown`.
    if (port && proto != NetProto::tcp && isCallPort(*port)) return Category::calls;
    return Category::unknown;
}

// The whole name, then each shorter suffix after a ".": the most specific entry wins.
std::optional<Category> Categorizer::suffixCategory(std::string_view normalizedHost) const {
    std::optional<Category> category;
    // Returning true ends the walk at the first hit. With entries for "example.com" and
    // "cdn.example.com", the host "a.cdn.example.com" stops at the second and never reaches the
    // broader one.
    HostSuffixes::walk(normalizedHost, [&](std::string_view suffix) {
        const auto found = suffixes_.find(suffix);
        if (found != suffixes_.end()) category = found->second;
        return category.has_value();
    });
    return category;
}

std::optional<Category> Categorizer::rangeCategory(const IPAddress& address, NetProto proto,
                                                   std::optional<std::uint16_t> port) const {
    // The first row in file order whose range holds the address and whose protocol and ports fit.
    std::optional<std::size_t> first;
    rangeTable_.forEachHolding(address, [&](std::size_t position) {
        // Keeps the lowest position whatever order the table reports them in: for fitting rows 7,
        // 3 and 5, `first` becomes 7, then 3, and 5 is skipped.
        if (first && *first < position) return;
        const RangeEntry& entry = ranges_[position];
        // The protocol rules a row out only when both the flow and the row name a specific one and
        // the two differ.
        const bool protoFits =
            proto == NetProto::any || !entry.proto || entry.proto == NetProto::any || entry.proto == proto;
        const auto& ports = entry.ports;
        // A flow without a port fits every port range, so missing information never excludes a
        // row.
        const bool portFits = !ports || ports->size() != 2 || !port || ((*ports)[0] <= *port && *port <= (*ports)[1]);
        if (protoFits && portFits) first = position;
    });
    if (!first) return std::nullopt;
    return ranges_[*first].category;
}

namespace {

// The quoted names are the keys of the categories file; changing one means changing the file with
// it.
constexpr auto rangeEntryFields = JSON::fields<Categorizer::RangeEntry>(
    JSON::field("cidr", &Categorizer::RangeEntry::cidr), JSON::field("proto", &Categorizer::RangeEntry::proto),
    JSON::field("ports", &Categorizer::RangeEntry::ports), JSON::field("category", &Categorizer::RangeEntry::category));

// "suffixes" is an object of suffix to category, in file order.
constexpr auto fileFields = JSON::fields<Categorizer::File>(JSON::field("suffixes", &Categorizer::File::suffixes),
                                                            JSON::field("ranges", &Categorizer::File::ranges));

}  // namespace

}  // namespace tolva

TOLVA_JSON_DEFINE_CODING(tolva::Categorizer::RangeEntry, rangeEntryFields);
TOLVA_JSON_DEFINE_CODING(tolva::Categorizer::File, fileFields);
