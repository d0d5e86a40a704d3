/*
 * Names the company behind a connection from its host or, failing that, from the network owner's
 * name, and tells whether a host belongs to a given company. Two fixed tables hold the companies:
 * `entries` for those that connections are labelled with, `imitatedEntries` for those that scams
 * pose as. Host lookups bring the host into normal form, then try ever shorter suffixes in an
 * index built from the tables on first use. An owner that matches no keyword gets a made-up brand
 * with a cleaned name and a derived colour. Entries are compared by address, so the tables must
 * stay in place once built.
 */
#include "shields/BrandCatalog.h"

#include <algorithm>
#include <array>
#include <unordered_map>

#include "foundation/Hashing.h"
#include "foundation/Unicode.h"
#include "hosts/HostInput.h"
#include "hosts/HostSuffixes.h"
#include "net/IPAddress.h"

namespace tolva::BrandCatalog {
namespace {

// Each company's main domain first, then the domains of its services, content networks,
// sign-in, telemetry and subsidiaries.
std::vector<Entry> makeEntries() {
    // Suffixes have to be in the form that normalised hosts have, and the network-owner keywords
    // in lower case, because neither is converted before comparing. Those keywords match anywhere
    // in the owner's name, so "apple inc" is narrower than "apple" would be: it does not catch
    // "Appleton". Name keywords are written without hyphens, as `domainNamedBy` removes them from
    // the domain's label.
    return {
        {{"Microsoft", "microsoft.com", 0x00A4EF},
         {"microsoft.com", "microsoftonline.com", "live.com",          "live.net",
          "outlook.com",   "office.com",          "office.net",        "office365.com",
          "windows.com",   "windows.net",         "windowsupdate.com", "msn.com",
          "bing.com",      "azure.com",           "azureedge.net",     "azure.net",
          "msft.net",      "msftauth.net",        "msauth.net",        "msecnd.net",
          "msedge.net",    "sharepoint.com",      "onedrive.com",      "skype.com",
          "xbox.com",      "linkedin.com",        "visualstudio.com",  "aka.ms"},
         {"microsoft"},
         {"microsoft", "office365", "outlook"}},
        {{"Cloudflare", "cloudflare.com", 0xF38020},
         {"cloudflare.com", "cloudflare.net", "cloudflare-dns.com", "cloudflareinsights.com", "workers.dev",
          "pages.dev"},
         {"cloudflare"}},
        {{"Google", "google.com", 0x4285F4},
         {"google.com", "googleapis.com", "gstatic.com", "googleusercontent.com", "googlevideo.com", "youtube.com",
          "ytimg.com", "doubleclick.net", "googlesyndication.com", "googleadservices.com", "google-analytics.com",
          "googletagmanager.com", "gmail.com", "1e100.net", "google.fr"},
         {"google"},
         {"google", "gmail"}},
        {{"Amazon", "amazon.com", 0xFF9900},
         {"amazon.com", "amazonaws.com", "cloudfront.net", "amazon-adsystem.com", "media-amazon.com", "a2z.com",
          "amazon.fr"},
         {"amazon"},
         {"amazon"}},
        {{"Apple", "apple.com", 0xA2AAAD},
         {"apple.com", "icloud.com", "mzstatic.com", "apple-cloudkit.com", "icloud-content.com", "cdn-apple.com",
          "aaplimg.com", "apple.news"},
         {"apple inc", "apple-engineering"},
         {"apple", "icloud"}},
        {{"Akamai", "akamai.com", 0x0099CC},
         {"akamai.com", "akamai.net", "akamaiedge.net", "akamaihd.net", "akamaized.net", "edgekey.net",
          "edgesuite.net"},
         {"akamai"}},
        {{"Fastly", "fastly.com", 0xFF282D}, {"fastly.com", "fastly.net", "fastlylb.net"}, {"fastly"}},
        {{"Meta", "meta.com", 0x0866FF},
         {"meta.com", "facebook.com", "facebook.net", "fbcdn.net", "instagram.com", "cdninstagram.com", "whatsapp.com"},
         {"facebook", "meta platforms"},
         {"facebook", "instagram", "whatsapp"}},
        {{"Anthropic", "anthropic.com", 0xD97757}, {"anthropic.com", "claude.ai", "claude.com"}, {"anthropic"}},
        {{"OpenAI", "openai.com", 0x10A37F}, {"openai.com", "chatgpt.com", "oaiusercontent.com"}, {"openai"}},
        {{"GitHub", "github.com", 0x6E5494},
         {"github.com", "githubusercontent.com", "github.io", "githubassets.com", "ghcr.io"},
         {"github"}},
        {{"Slack", "slack.com", 0x4A154B}, {"slack.com", "slack-edge.com", "slack-msgs.com", "slack-imgs.com"}, {}},
        {{"Zoom", "zoom.us", 0x2D8CFF}, {"zoom.us", "zoom.com", "zoomgov.com"}, {"zoom video"}},
        {{"Datadog", "datadoghq.com", 0x632CA6}, {"datadoghq.com", "datadoghq.eu", "ddog-gov.com"}, {"datadog"}},
        {{"Sentry", "sentry.io", 0x362D59}, {"sentry.io", "sentry-cdn.com"}, {}},
        {{"Zscaler", "zscaler.com", 0x2A7DE1},
         {"zscaler.com", "zscaler.net", "zscalertwo.net", "zscalerthree.net", "zscloud.net"},
         {"zscaler"}},
        {{"Netflix", "netflix.com", 0xE50914},
         {"netflix.com", "nflxvideo.net", "nflximg.net", "nflxext.com"},
         {"netflix"},
         {"netflix"}},
        {{"Spotify", "spotify.com", 0x1DB954}, {"spotify.com", "scdn.co", "spotifycdn.com"}, {}},
        {{"Steam", "steampowered.com", 0x66C0F4},
         {"steampowered.com", "steamcommunity.com", "steamstatic.com", "steamcontent.com", "steamserver.net",
          "steamgames.com", "steamusercontent.com", "valvesoftware.com"},
         {"valve"}},
        {{"Dropbox", "dropbox.com", 0x0061FF},
         {"dropbox.com", "dropboxapi.com", "dropboxusercontent.com"},
         {"dropbox"}},
        {{"Adobe", "adobe.com", 0xFA0F00},
         {"adobe.com", "adobe.io", "adobelogin.com", "typekit.net", "omtrdc.net", "demdex.net"},
         {"adobe"}},
        {{"Oracle", "oracle.com", 0xC74634}, {"oracle.com", "oraclecloud.com"}, {"oracle"}},
        {{"DigitalOcean", "digitalocean.com", 0x0080FF},
         {"digitalocean.com", "digitaloceanspaces.com"},
         {"digitalocean"}},
        {{"Hetzner", "hetzner.com", 0xD50C2D}, {"hetzner.com", "hetzner.de", "your-server.de"}, {"hetzner"}},
        {{"OVHcloud", "ovhcloud.com", 0x123F6D}, {"ovhcloud.com", "ovh.com", "ovh.net"}, {"ovh"}},
        {{"X", "x.com", 0x000000}, {"x.com", "twitter.com", "twimg.com", "t.co"}, {"twitter"}},
        {{"Mozilla", "mozilla.org", 0xFF7139},
         {"mozilla.org", "mozilla.com", "mozilla.net", "firefox.com"},
         {"mozilla"}},
        {{"Docker", "docker.com", 0x2496ED}, {"docker.com", "docker.io"}, {}},
        {{"Atlassian", "atlassian.com", 0x0052CC},
         {"atlassian.com", "atlassian.net", "bitbucket.org", "trello.com"},
         {"atlassian"}},
        {{"Salesforce", "salesforce.com", 0x00A1E0}, {"salesforce.com", "force.com", "sfdcstatic.com"}, {"salesforce"}},
        {{"Citrix", "citrix.com", 0x452170}, {"citrix.com", "citrixdata.com", "citrixworkspacesapi.net"}, {"citrix"}},
    };
}

// Companies scams pose as that connections are not labelled with; the colour is never shown.
std::vector<Entry> makeImitatedEntries() {
    // These rows reach `isOwnHost` and `nameKeywords` but not the brand lookups: `brandForHost`
    // gives nothing for "paypal.com", while `isOwnHost` knows it as PayPal's. Their network-owner
    // keywords are empty because `brandForASNOrganization` searches only `entries`.
    return {
        {{"PayPal", "paypal.com", 0}, {"paypal.com"}, {}, {"paypal"}},
        {{"Binance", "binance.com", 0}, {"binance.com"}, {}, {"binance"}},
        {{"Coinbase", "coinbase.com", 0}, {"coinbase.com"}, {}, {"coinbase"}},
        {{"MetaMask", "metamask.io", 0}, {"metamask.io"}, {}, {"metamask"}},
        {{"Ledger", "ledger.com", 0}, {"ledger.com"}, {}, {"ledger"}},
        {{"Ameli", "ameli.fr", 0}, {"ameli.fr"}, {}, {"ameli"}},
        {{"Impots.gouv.fr", "impots.gouv.fr", 0}, {"impots.gouv.fr"}, {}, {"impots"}},
        {{"La Poste", "laposte.fr", 0}, {"laposte.fr"}, {}, {"laposte"}},
        {{"Chronopost", "chronopost.fr", 0}, {"chronopost.fr"}, {}, {"chronopost"}},
        {{"Crédit Agricole", "credit-agricole.fr", 0}, {"credit-agricole.fr"}, {}, {"creditagricole"}},
        // The bank's own top-level label: every name under it is the bank's.
        {{"BNP Paribas", "bnpparibas", 0}, {"bnpparibas"}, {}, {"bnpparibas"}},
        {{"Société Générale", "societegenerale.fr", 0}, {"societegenerale.fr"}, {}, {"societegenerale"}},
        {{"DHL", "dhl.com", 0}, {"dhl.com"}, {}, {"dhl"}},
        {{"FedEx", "fedex.com", 0}, {"fedex.com"}, {}, {"fedex"}},
        {{"UPS", "ups.com", 0}, {"ups.com"}, {}, {"ups"}},
        {{"DocuSign", "docusign.com", 0}, {"docusign.com", "docusign.net"}, {}, {"docusign"}},
    };
}

// Looks suffixes up by view, without building a string for each.
struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};
// Looking up by string_view needs both a transparent hash and the transparent `std::equal_to<>`;
// with either one missing, each suffix tried would have to be copied into a string.
template <typename Value>
using SuffixIndex = std::unordered_map<std::string, Value, TextHash, std::equal_to<>>;

// Every suffix of the labelled companies to its brand, built once in table order (a later row
// would replace an earlier).
const SuffixIndex<Brand>& brandIndex() {
    static const auto index = [] {
        SuffixIndex<Brand> built;
        for (const auto& entry : entries()) {
            for (const auto& suffix : entry.suffixes) built.insert_or_assign(suffix, entry.brand);
        }
        return built;
    }();
    return index;
}

// Every suffix of both lists to its entry.
const SuffixIndex<const Entry*>& ownerIndex() {
    static const auto index = [] {
        SuffixIndex<const Entry*> built;
        // The imitated companies come second, so a suffix in both tables would belong to them. The
        // stored pointers lead into the static tables and stay good because those are never
        // changed after they are built.
        for (const auto* list : {&entries(), &imitatedEntries()}) {
            for (const auto& entry : *list) {
                for (const auto& suffix : entry.suffixes) built.insert_or_assign(suffix, &entry);
            }
        }
        return built;
    }();
    return index;
}

// The value of the longest suffix of `host` in the index: the host itself, then each parent
// domain, and last the last label alone.
template <typename Value>
const Value* findUnder(const SuffixIndex<Value>& index, std::string_view host) {
    const Value* value = nullptr;
    HostSuffixes::walk(host, [&](std::string_view suffix) {
        if (const auto found = index.find(suffix); found != index.end()) value = &found->second;
        return value != nullptr;
    });
    return value;
}

// The first of the entry's domains whose first label, hyphens left out, is the word.
std::string_view domainNamedBy(const Entry& entry, std::string_view word) {
    for (const std::string& suffix : entry.suffixes) {
        // "credit-agricole.fr" has the label "credit-agricole" and so answers to "creditagricole";
        // "bnpparibas" has no dot, and the whole suffix is its label. The copy is what loses its
        // hyphens, while the view returned points to the stored suffix.
        std::string label = suffix.substr(0, suffix.find('.'));
        std::erase(label, '-');
        if (label == word) return suffix;
    }
    return entry.brand.domain;
}

// Removed in this order, each at most once, from the end of a network owner's name.
constexpr std::array<std::string_view, 13> legalFormEndings{
    ", Inc.", " Inc.", " Inc", ", LLC", " LLC",         " Ltd.",  " Ltd",
    " GmbH",  " S.A.", " SAS", " B.V.", " Corporation", " Corp.",
};
// Shorter names are treated like abbreviations and keep their capitals: "OVH" stays as it is,
// while "HETZNER" is recased.
constexpr std::size_t minimumCapitalisedLength = 4;

}  // namespace

const std::vector<Entry>& entries() {
    static const std::vector<Entry> table = makeEntries();
    return table;
}

const std::vector<Entry>& imitatedEntries() {
    static const std::vector<Entry> table = makeImitatedEntries();
    return table;
}

const std::vector<NameKeyword>& nameKeywords() {
    static const auto keywords = [] {
        std::vector<NameKeyword> built;
        for (const auto* list : {&entries(), &imitatedEntries()}) {
            for (const auto& entry : *list) {
                for (const auto& keyword : entry.nameKeywords) {
                    // Each keyword gets its own domain, not always the company's main one: for
                    // Microsoft, "outlook" goes with "outlook.com" and "microsoft" with
                    // "microsoft.com".
                    built.push_back({keyword, domainNamedBy(entry, keyword), &entry});
                }
            }
        }
        return built;
    }();
    return keywords;
}

bool isOwnHost(const Entry& entry, std::string_view host) {
    std::string storage;
    const Entry* const* owner = findUnder(ownerIndex(), HostInput::normalizedHost(host, storage));
    // Compares addresses, so `entry` must be a reference into `entries()` or `imitatedEntries()`;
    // a copy with equal contents gives false. "login.live.com" is Microsoft's own, but
    // "microsoft.com.example.net" is not, since none of its suffixes is in the index.
    return owner && *owner == &entry;
}

std::optional<Brand> brandForHost(std::optional<std::string_view> host) {
    if (!host) return std::nullopt;
    std::string storage;
    const std::string_view name = HostInput::normalizedHost(*host, storage);
    // An address has no parent domains to try; giving nothing lets `brand` go on to the network
    // owner.
    if (name.empty() || IPAddress::parse(name)) return std::nullopt;
    if (const Brand* brand = findUnder(brandIndex(), name)) return *brand;
    return std::nullopt;
}

std::optional<Brand> brandForASNOrganization(std::optional<std::string_view> asnOrganization) {
    if (!asnOrganization || asnOrganization->empty()) return std::nullopt;
    const std::string lowered = unicode::lowercased(*asnOrganization);
    for (const auto& entry : entries()) {
        for (const auto& keyword : entry.asnKeywords) {
            // The first row with a match wins, so table order settles a name that holds two
            // companies' keywords. "AMAZON-02" becomes "amazon-02" and matches "amazon".
            if (lowered.find(keyword) != std::string::npos) return entry.brand;
        }
    }
    std::string displayName = organizationDisplayName(*asnOrganization);
    // Taken before the name is moved into the brand, and from the cleaned name, so "Example Ltd"
    // and "Example" share a colour.
    const std::uint32_t color = derivedColor(displayName);
    return Brand{std::move(displayName), "", color};
}

std::optional<Brand> brand(std::optional<std::string_view> host, std::optional<std::string_view> asnOrganization) {
    if (auto found = brandForHost(host)) return found;
    return brandForASNOrganization(asnOrganization);
}

std::string organizationDisplayName(std::string_view name) {
    // The longer form has to come first in the table: if " Inc." were tried before ", Inc.",
    // "Example, Inc." would end as "Example,". Matching respects letter case, so " INC" stays.
    for (const std::string_view ending : legalFormEndings) {
        if (name.ends_with(ending)) name.remove_suffix(ending.size());
    }
    if (const auto dash = name.find('-'); dash != std::string_view::npos) {
        // What follows the first hyphen decides: "AMAZON-02" becomes "AMAZON" and "EXAMPLE-" loses
        // its hyphen, but "EXAMPLE-AS-12" stays whole because "AS-12" is not all numeric.
        const std::string_view rest = name.substr(dash + 1);
        if (rest.empty() || unicode::isAllNumeric(rest)) name = name.substr(0, dash);
    }
    // A name that upper-casing does not change has no lower-case letter; mixed case, as in
    // "DigitalOcean", is kept as it stands.
    const bool noLowerCase = unicode::uppercased(name) == name;
    if (noLowerCase && unicode::characters(name).size() >= minimumCapitalisedLength) return unicode::capitalized(name);
    return std::string(name);
}

std::uint32_t derivedColor(std::string_view name) {
    const std::uint32_t h = fnv1a32(name);
    // Each channel gets seven bits of the hash plus 0x60, so it lies between 0x60 and 0xDF,
    // neither very dark nor very light, and the sum cannot carry into the next channel. For the
    // hash 0x12345678 the parts are 0x78, 0x56 and 0x34, which gives 0xD8B694.
    return 0x606060U + (((h & 0x7FU) << 16) | (h & 0x7F00U) | ((h >> 16) & 0x7FU));
}

}  // namespace tolva::BrandCatalog
