/*
 * Translates between installed apps and the NVD's CVE API, in two independent halves. On the way
 * out, `cpeProduct` finds the app in the table, escapes its version and builds a match string,
 * which `queryURL` wraps into an address. On the way back, `parseResponse` hands the answer's
 * items to `parseItem`, which fills one record each and leaves the score to `readCVSS`. No state
 * is kept apart from the constant app table.
 */
#include "threats/NVD.h"

#include "foundation/Hashing.h"
#include "foundation/Text.h"
#include "json/JSONDocument.h"

namespace tolva::NVD {
namespace {

constexpr const char* apiAddress = "https://services.nvd.nist.gov/rest/json/cves/2.0";
constexpr const char* detailAddress = "https://nvd.nist.gov/vuln/detail/";
constexpr const char* resultsPerPage = "200";
// Checked in this order; once one is present, the others are not consulted.
constexpr std::array<std::string_view, 3> cvssMetricKeys{"cvssMetricV31", "cvssMetricV40", "cvssMetricV30"};

// Returns the first entry that matches, case-sensitively; the pointer stays valid because the
// table is static. The dot test keeps similar names apart: "com.microsoft.teams2" starts with
// "com.microsoft.teams", but the next character is "2", so only its own entry matches.
// "com.google.Chrome.helper" continues with a dot and counts as Chrome.
const std::pair<std::string, Product>* knownApp(std::string_view bundleIdentifier) {
    for (const auto& entry : knownApps()) {
        const std::string& key = entry.first;
        // Helpers nested under an app's identifier ("<app>.helper") belong to that app.
        if (bundleIdentifier == key || (bundleIdentifier.starts_with(key) && bundleIdentifier.size() > key.size() &&
                                        bundleIdentifier[key.size()] == '.')) {
            return &entry;
        }
    }
    return nullptr;
}

// The version as one CPE attribute value (formatted-string binding): letters, digits, ".", "-"
// and "_" stand as they are; other printable characters are quoted with "\" so that ":" cannot
// start a new field and "*" or "?" cannot become wildcards. Blanks, control and non-ASCII
// characters cannot be written at all.
std::optional<std::string> cpeAttributeValue(std::string_view text) {
    std::string value;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (text::isASCIILetter(c) || text::isASCIIDigit(c) || c == '.' || c == '-' || c == '_') {
            value.push_back(c);
        } else if (byte > 0x20 && byte < 0x7F) {
            // "1.2+3" comes out as "1.2\+3"; a backslash in the text is itself quoted and so
            // doubled.
            value.push_back('\\');
            value.push_back(c);
        } else {
            // One such character refuses the whole version. Leaving it out instead would ask about
            // a version that is not installed.
            return std::nullopt;
        }
    }
    return value;
}

// score and severity from the first CVSS metric family present; both absent on any mismatch.
void readCVSS(const JSON::Value& cve, CVERecord& record) {
    const JSON::Value* metrics = JSON::member(cve, "metrics");
    if (!metrics || !metrics->is_object()) return;
    for (const std::string_view key : cvssMetricKeys) {
        const JSON::Value* family = JSON::member(*metrics, key);
        if (!family) continue;
        // A family that is present but malformed or empty ends the search: with an empty
        // "cvssMetricV31" list the record gets no score even if "cvssMetricV40" has one. Of a good
        // list only the first metric is read.
        if (!JSON::isArrayOfObjects(*family) || family->empty()) return;
        const JSON::Value* data = JSON::member(family->front(), "cvssData");
        if (!data || !data->is_object()) return;
        // Score and severity are read separately, so a score that is not a number stays absent
        // while the severity can still be set.
        if (const JSON::Value* score = JSON::member(*data, "baseScore"); score && score->is_number()) {
            record.score = score->get<double>();
        }
        record.severity = JSON::stringMember(*data, "baseSeverity");
        return;
    }
}

}  // namespace

// Built on the first call and kept for the life of the program, so references into it stay valid.
// Keys are compared case-sensitively, which is why "com.spotify.client" and "com.spotify.Client"
// both appear. The first match wins, so a key that extends another one after a dot has to stand
// before the shorter one.
const std::vector<std::pair<std::string, Product>>& knownApps() {
    static const std::vector<std::pair<std::string, Product>> apps{
        {"com.google.Chrome", {"google", "chrome"}},
        {"org.mozilla.firefox", {"mozilla", "firefox"}},
        {"us.zoom.xos", {"zoom", "zoom"}},
        {"com.microsoft.teams2", {"microsoft", "teams"}},
        {"com.microsoft.teams", {"microsoft", "teams"}},
        {"com.tinyspeck.slackmacgap", {"slack", "slack"}},
        {"org.videolan.vlc", {"videolan", "vlc_media_player"}},
        {"com.microsoft.edgemac", {"microsoft", "edge_chromium"}},
        {"com.brave.Browser", {"brave", "brave"}},
        {"com.microsoft.VSCode", {"microsoft", "visual_studio_code"}},
        {"com.docker.docker", {"docker", "desktop"}},
        {"com.hnc.Discord", {"discord", "discord"}},
        {"com.spotify.client", {"spotify", "spotify"}},
        {"com.skype.skype", {"microsoft", "skype"}},
        {"com.microsoft.Word", {"microsoft", "word"}},
        {"com.microsoft.Excel", {"microsoft", "excel"}},
        {"com.microsoft.Outlook", {"microsoft", "outlook"}},
        {"com.microsoft.Powerpoint", {"microsoft", "powerpoint"}},
        {"com.adobe.Reader", {"adobe", "acrobat_reader_dc"}},
        {"com.cisco.webexmeetingsapp", {"cisco", "webex_meetings"}},
        {"com.citrix.receiver.nomas", {"citrix", "workspace"}},
        {"com.cloudflare.1dot1dot1dot1.macos", {"cloudflare", "warp"}},
        {"com.anydesk.anydeskmac", {"anydesk", "anydesk"}},
        {"com.teamviewer.TeamViewer", {"teamviewer", "teamviewer"}},
        {"org.whispersystems.signal-desktop", {"signal", "signal-desktop"}},
        {"com.openai.chat", {"openai", "chatgpt"}},
        {"com.github.GitHubClient", {"github", "desktop"}},
        {"com.postmanlabs.mac", {"postman", "postman"}},
        // The same programs as Debian packages (the distribution's or their makers' own) and as
        // Flatpak apps, by the names they carry there.
        {"google-chrome-stable", {"google", "chrome"}},
        {"firefox", {"mozilla", "firefox"}},
        {"firefox-esr", {"mozilla", "firefox_esr"}},
        {"thunderbird", {"mozilla", "thunderbird"}},
        {"zoom", {"zoom", "zoom"}},
        {"us.zoom.Zoom", {"zoom", "zoom"}},
        {"slack-desktop", {"slack", "slack"}},
        {"com.slack.Slack", {"slack", "slack"}},
        {"vlc", {"videolan", "vlc_media_player"}},
        {"org.videolan.VLC", {"videolan", "vlc_media_player"}},
        {"microsoft-edge-stable", {"microsoft", "edge_chromium"}},
        {"com.microsoft.Edge", {"microsoft", "edge_chromium"}},
        {"brave-browser", {"brave", "brave"}},
        {"code", {"microsoft", "visual_studio_code"}},
        {"com.visualstudio.code", {"microsoft", "visual_studio_code"}},
        {"docker-desktop", {"docker", "desktop"}},
        {"discord", {"discord", "discord"}},
        {"com.discordapp.Discord", {"discord", "discord"}},
        {"spotify-client", {"spotify", "spotify"}},
        {"com.spotify.Client", {"spotify", "spotify"}},
        {"anydesk", {"anydesk", "anydesk"}},
        {"teamviewer", {"teamviewer", "teamviewer"}},
        {"signal-desktop", {"signal", "signal-desktop"}},
        {"org.signal.Signal", {"signal", "signal-desktop"}},
    };
    return apps;
}

std::optional<std::string> cpeProduct(std::string_view bundleIdentifier, std::string_view version) {
    const auto* app = knownApp(bundleIdentifier);
    if (!app) return std::nullopt;
    // "120.0 (build 5)" is cut to "120.0", and leading blanks do no harm because empty pieces are
    // dropped.
    const auto pieces = text::splitDroppingEmpty(version, " ");
    // Without a version the query would ask for every version of the app.
    if (pieces.empty()) return std::nullopt;
    const auto value = cpeAttributeValue(pieces.front());
    if (!value) return std::nullopt;
    const Product& product = app->second;
    // Vendor and product go in exactly as the table spells them; only the version is escaped, so a
    // new table entry must already be valid CPE text. Part, vendor, product and version are
    // followed by seven wildcards, which makes up the eleven attributes of a CPE 2.3 name.
    return "cpe:2.3:a:" + product.vendor + ":" + product.product + ":" + *value + ":*:*:*:*:*:*:*";
}

std::string_view publicAPI() { return apiAddress; }

std::optional<URL> queryURL(std::string_view cpeMatchString, std::string_view api) {
    // The match string is encoded because quoted version characters such as "&" or "#" would
    // otherwise end the query value. `api` must not carry a query of its own, since "?" is added
    // here.
    return URL::parse(std::string(api) + "?virtualMatchString=" + url::percentEncodedQueryValue(cpeMatchString) +
                      "&resultsPerPage=" + resultsPerPage);
}

std::vector<CVERecord> parseResponse(std::span<const std::uint8_t> bytes) {
    const auto document = JSON::parse(bytes);
    // Unreadable bytes give the same empty list as an answer without vulnerabilities, so a caller
    // cannot tell the two apart from the result.
    if (!document) return {};
    const JSON::Value* vulnerabilities = JSON::member(*document, "vulnerabilities");
    if (!vulnerabilities || !JSON::isArrayOfObjects(*vulnerabilities)) return {};
    std::vector<CVERecord> records;
    for (const auto& item : *vulnerabilities) {
        if (auto record = parseItem(item)) records.push_back(std::move(*record));
    }
    return records;
}

std::optional<CVERecord> parseItem(const JSON::Value& item) {
    const JSON::Value* cve = JSON::member(item, "cve");
    if (!cve || !cve->is_object()) return std::nullopt;
    auto id = JSON::stringMember(*cve, "id");
    // The id is the one field a record cannot do without; whatever else is missing or malformed
    // leaves its field empty or absent.
    if (!id) return std::nullopt;

    CVERecord record{.id = std::move(*id)};
    if (const JSON::Value* descriptions = JSON::member(*cve, "descriptions");
        descriptions && JSON::isArrayOfObjects(*descriptions)) {
        for (const auto& description : *descriptions) {
            // An absent "lang" compares unequal to "en". The first English description ends the
            // search, even when it has no text.
            if (JSON::stringMember(description, "lang") == "en") {
                record.summary = JSON::stringMember(description, "value").value_or("");
                break;
            }
        }
    }
    readCVSS(*cve, record);
    // "2023-09-12T15:15:24.327" becomes "2023-09-12"; a shorter text is kept whole, and an empty
    // one stays empty.
    record.published = JSON::stringMember(*cve, "published").value_or("").substr(0, 10);
    return record;
}

std::optional<URL> detailURL(std::string_view cveID) { return URL::parse(detailAddress + std::string(cveID)); }

}  // namespace tolva::NVD

// Feeds in all six fields that the defaulted `operator==` compares. A field added to the record
// joins that comparison by itself, but influences the hash only once it is listed here.
std::size_t std::hash<tolva::CVERecord>::operator()(const tolva::CVERecord& record) const noexcept {
    return tolva::hashValues(record.id, record.summary, record.score, record.severity, record.published,
                             record.knownExploited);
}
