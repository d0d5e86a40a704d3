/*
 * Holds the text of the knowledge entries and turns it into tables. Small builders give each entry
 * its id prefix, its kind and its source, and the concept and vendor texts pass through
 * localized() on the way. Framework entries take their title and link from FrameworkRef and only
 * their summary from here. Each table is built by a maker function when its accessor is first
 * called, and the combined table then copies the four parts. Other code finds entries by id and
 * hosts by vendor domain, so those strings are as much a part of the contract as the wording.
 */
#include "knowledge/KnowledgeBase.h"

#include "foundation/Localization.h"
#include "risk/FrameworkRef.h"

namespace tolva::KnowledgeBase {

namespace {

using Kind = KnowledgeEntry::Kind;

// General pages for the concept entries, which belong to no single vendor: telemetry, advertising
// and tracking cite the first, crash reports the second.
const char* const cookiesPage = "https://www.cnil.fr/en/cookies-and-other-tracking-devices";
const char* const loggingFailuresPage = "https://owasp.org/Top10/A09_2021-Security_Logging_and_Monitoring_Failures/";

// The texts to localise, keyed by their English wording.
struct Texts {
    // These stay plain English pointers until an entry is built. As the wording is the key for
    // localized(), rewording a text also changes the key its translation is looked up by.
    const char* summary;
    std::vector<const char*> sends;
    const char* whyBlock;
    const char* ifBlocked;
};

// Keeps the order of the input, which is the order in which KnowledgeEntry::fact() joins the
// items. An empty list gives an empty result, and fact() then leaves out its "It usually sends"
// sentence.
std::vector<std::string> localizedAll(const std::vector<const char*>& texts) {
    std::vector<std::string> result;
    result.reserve(texts.size());
    for (const char* text : texts) result.push_back(localized(text));
    return result;
}

// The common path for concept and vendor entries, the two kinds with a full explanation and
// exactly one concept. The title is stored as it comes, so a caller that wants it translated has
// to do that first; the other texts are localized here.
KnowledgeEntry explained(std::string id, Kind kind, std::string title, const Texts& texts, const char* source,
                         std::vector<std::string> domains, HostConcept hostConcept) {
    // The values are matched to the members of KnowledgeEntry by position. `whyBlock` and
    // `ifBlocked` have the same type, so swapping them, or reordering those members in the struct,
    // would still compile and put each text under the wrong heading.
    return KnowledgeEntry{std::move(id),
                          kind,
                          std::move(title),
                          localized(texts.summary),
                          localizedAll(texts.sends),
                          localized(texts.whyBlock),
                          localized(texts.ifBlocked),
                          URL::fixed(source),
                          std::move(domains),
                          {hostConcept}};
}

// The id is built from rawValue(), the same call entriesForHost uses to look it up, so the two
// can't drift apart when a concept's raw value changes. The domains are left empty: a host reaches
// a concept entry through its vendors' concepts or its own name, not through a domain listed here.
KnowledgeEntry conceptEntry(HostConcept hostConcept, const char* title, const Texts& texts, const char* source) {
    return explained("concept." + std::string(rawValue(hostConcept)), Kind::concept_, localized(title), texts, source,
                     {}, hostConcept);
}

// The key "sentry" becomes the id "vendor.sentry". Keys have to differ from one another, because
// duplicates are dropped by id: of two matching vendors with the same key, match() would keep only
// the first. The title goes in as written, without localized(), unlike a concept's.
KnowledgeEntry vendor(const char* key, const char* title, HostConcept hostConcept, const Texts& texts,
                      const char* source, std::vector<std::string> domains) {
    return explained(std::string("vendor.") + key, Kind::vendor, title, texts, source, std::move(domains), hostConcept);
}

// The short path for framework and feed entries. What isn't set here keeps its default: no list of
// sent data, no reasons for or effects of blocking, no domains and no concepts. fact() therefore
// gives just "title: summary" for them, and a reader of the optional fields has to expect them to
// be empty.
KnowledgeEntry summarised(std::string id, Kind kind, std::string title, std::string summary, std::string source) {
    KnowledgeEntry entry;
    entry.id = std::move(id);
    entry.kind = kind;
    entry.title = std::move(title);
    entry.summary = std::move(summary);
    entry.source = URL::fixed(source);
    return entry;
}

// Shared by several texts below so that they use one wording and thus one localization key.
const char* const appKeepsWorking = "The app keeps working.";

// Used by more than one vendor, as are the next three texts, so an edit here changes all of their
// entries. They hold vectors and are constructed during this source's static initialization;
// vendors() must therefore not be called from the static initializer of another source, which
// could run before them.
const Texts productAnalytics{"A product-analytics service that records how people use apps and websites.",
                             {"The screens you open and the buttons you tap, with times",
                              "An ID for you or your device", "Your device, system and app versions"},
                             "It builds a detailed history of how you use the app. The app works without it.",
                             appKeepsWorking};

const Texts attribution{
    "An attribution service that tells advertisers which ad led you to install or open an app.",
    {"An advertising ID or device ID", "When you installed and opened the app", "Purchases and other in-app events"},
    "It links what you do in apps to the ads you saw, for advertisers.",
    appKeepsWorking};

const Texts sessionRecording{"Session recording: replays what visitors do on a website.",
                             {"Your clicks, scrolling and mouse movements", "The pages you visit and how long you stay",
                              "Page content, with sensitive fields meant to be hidden"},
                             "It records your behaviour on the site in detail.",
                             "The website keeps working."};

// Unlike the texts above, this one has its own ending about the developer seeing less, so it is a
// separate localization key from the shared sentence.
const Texts monitoring{"A monitoring service that developers use to watch how their apps and servers perform.",
                       {"Errors and performance measurements", "Your device, system and app versions",
                        "Sometimes the pages or screens you use"},
                       "The app works without it.",
                       "The app keeps working. Its developer sees less about problems."};

// A HostConcept without an entry here is no error: entriesForHost looks for its id, finds nothing
// and moves on. Adding an entry is enough to make it appear for the hosts that carry the concept.
std::vector<KnowledgeEntry> makeConcepts() {
    // Elements of an initializer list are const, so the vector copies each entry instead of moving
    // it. That happens once, as the accessor keeps the finished table.
    return {
        conceptEntry(HostConcept::telemetry, "Telemetry",
                     {"Reports an app sends about how it's used and how it performs.",
                      {"Which features you use, and when", "Your device model, system version and app version",
                       "Errors and performance measurements", "An ID that recognises your device or installation"},
                      "Apps work without it. Blocking it means less information about you leaves this computer.",
                      "The app keeps working. Its developer learns less about how it's used."},
                     cookiesPage),
        conceptEntry(
            HostConcept::ads, "Advertising",
            {"Servers that choose, show and measure ads.",
             {"An advertising ID or cookie that recognises you", "The app or page you're using",
              "Your approximate location, worked out from your IP address", "Your device, system and language"},
             "It lets ad companies follow you across apps and sites. Blocking it also saves data and avoids "
             "malicious ads.",
             "Ads stop loading. Some free apps or sites may ask you to allow ads."},
            cookiesPage),
        conceptEntry(HostConcept::tracking, "Tracking and analytics",
                     {"Services that record what you do in an app or on a site.",
                      {"The screens you open and the buttons you tap, with times", "An ID for you or your device",
                       "How long and how often you use it"},
                      "It builds a detailed history of your activity. Apps work without it.",
                      "The app keeps working. Its developer sees less about how people use it."},
                     cookiesPage),
        conceptEntry(
            HostConcept::crashReports, "Crash reports",
            {"Details an app sends when it crashes or hits an error.",
             {"Where in the program the problem happened", "Your app version, device and system version",
              "Sometimes file paths or other personal details"},
             "Reports can contain personal details, and the app works without sending them.",
             "The app keeps working, but its developer won't see your crashes. Consider allowing apps you trust."},
            loggingFailuresPage),
    };
}

// The domains decide which hosts an entry explains, and each also covers the names below it, so
// they are kept as narrow as the service allows. Listing "events.data.microsoft.com" leaves other
// Microsoft hosts alone, while "microsoft.com" would label them all as telemetry. Parents are
// followed label by label: "browser-intake-datadoghq.com" merely ends like "datadoghq.com" and is
// not below it, so it needs its own place in the list. Write them in lower case, without a scheme
// or a path.
std::vector<KnowledgeEntry> makeVendors() {
    using enum HostConcept;
    // The order matters where a host matches several vendors: entriesForHost returns them in this
    // order, and the concepts that follow are ordered by the vendor that first brought them.
    // GroundedPrompt::build keeps only the first six distinct facts, so earlier entries are more
    // likely to reach the prompt.
    return {
        vendor("google-ads", "Google Ads (DoubleClick)", ads,
               {"Google's advertising network, which shows and measures ads in apps and on websites.",
                {"An advertising ID or cookie that recognises your device", "The app or page you're using",
                 "Your approximate location, worked out from your IP address"},
                "It lets Google and advertisers follow you across apps and sites to target ads.",
                "Ads from Google stop loading. Some free apps or sites may ask you to allow ads."},
               "https://policies.google.com/technologies/ads",
               {"doubleclick.net", "googleadservices.com", "googlesyndication.com", "googletagservices.com"}),
        vendor("firebase-analytics", "Google Analytics for Firebase", tracking,
               {"Google's analytics, used by many apps to measure how people use them.",
                {"The screens you open and many of the actions you take, with times", "An ID for this copy of the app",
                 "Your device model, system version and app version",
                 "Your country and city, worked out from your IP address"},
                "The app works without it. It shows the developer, and Google, how you use the app.",
                appKeepsWorking},
               "https://firebase.google.com/support/privacy",
               {"app-measurement.com", "google-analytics.com", "firebaselogging-pa.googleapis.com"}),
        vendor("microsoft-diagnostics", "Microsoft diagnostic data", telemetry,
               {"Diagnostic data from Microsoft apps such as Office, Teams and Edge.",
                {"Which features you use", "Errors, crashes and performance measurements",
                 "Your device, system and app versions, with IDs for your device and installation"},
                "Microsoft apps work without optional diagnostic data, which you can also reduce in each app's "
                "privacy settings.",
                "The apps keep working."},
               "https://learn.microsoft.com/en-us/microsoft-365-apps/privacy/overview-privacy-controls",
               {"events.data.microsoft.com", "vortex.data.microsoft.com", "browser.events.data.msn.com"}),
        vendor("mozilla-telemetry", "Firefox telemetry", telemetry,
               {"Reports Firefox sends to Mozilla about how the browser is used and how it performs.",
                {"Which browser features you use", "Performance measurements and errors",
                 "Your Firefox version, system and an ID for your installation"},
                "Firefox works without it, and you can also turn it off in its privacy settings.",
                "Firefox keeps working. Mozilla learns less about how it's used."},
               "https://www.mozilla.org/en-US/privacy/firefox/", {"telemetry.mozilla.org"}),
        vendor("sentry", "Sentry", crashReports,
               {"A service many developers use to collect error and crash reports.",
                {"Details of the error and where in the program it happened",
                 "Your app version, device and system version", "Your recent actions before the error",
                 "Sometimes file paths, user IDs or other details the developer chose to include"},
                "Reports can include personal details. The app works without sending them.",
                "The app keeps working, but its developer won't see your crashes. Consider allowing apps you trust."},
               "https://sentry.io/privacy/", {"sentry.io"}),
        vendor("crashlytics", "Firebase Crashlytics", crashReports,
               {"Google's crash reporting, used by many apps to collect their crashes.",
                {"Where in the program the crash happened", "Your app version, device and system version",
                 "An ID for this copy of the app"},
                "Reports can include personal details, and they go to Google. The app works without sending them.",
                "The app keeps working, but its developer won't see your crashes. Consider allowing apps you trust."},
               "https://firebase.google.com/support/privacy", {"crashlytics.com"}),
        vendor("amplitude", "Amplitude", tracking, productAnalytics, "https://amplitude.com/privacy",
               {"amplitude.com"}),
        vendor("mixpanel", "Mixpanel", tracking, productAnalytics, "https://mixpanel.com/legal/privacy-policy/",
               {"mixpanel.com"}),
        vendor("appsflyer", "AppsFlyer", tracking, attribution, "https://www.appsflyer.com/legal/privacy-policy/",
               {"appsflyer.com", "appsflyersdk.com"}),
        vendor("adjust", "Adjust", tracking, attribution, "https://www.adjust.com/terms/privacy-policy/",
               {"adjust.com", "adjust.io"}),
        vendor("hotjar", "Hotjar", tracking, sessionRecording, "https://www.hotjar.com/legal/policies/privacy/",
               {"hotjar.com", "hotjar.io"}),
        vendor("fullstory", "FullStory", tracking, sessionRecording, "https://www.fullstory.com/legal/privacy-policy/",
               {"fullstory.com"}),
        vendor("clarity", "Microsoft Clarity", tracking, sessionRecording,
               "https://learn.microsoft.com/en-us/clarity/setup-and-installation/privacy-disclosure", {"clarity.ms"}),
        vendor("comscore", "Comscore", tracking,
               {"An audience-measurement company that counts who visits websites and uses apps.",
                {"The pages and apps you use", "A cookie or ID that recognises you", "Your device and browser"},
                "It measures your visits across many sites for advertisers and publishers.",
                "The website keeps working."},
               "https://www.comscore.com/About/Privacy", {"scorecardresearch.com"}),
        vendor("datadog", "Datadog", telemetry, monitoring, "https://www.datadoghq.com/legal/privacy/",
               {"datadoghq.com", "datadoghq.eu", "browser-intake-datadoghq.com"}),
        vendor("newrelic", "New Relic", telemetry, monitoring, "https://newrelic.com/termsandconditions/privacy",
               {"newrelic.com", "nr-data.net"}),
    };
}

// Summaries are paired with references purely by position, so the array needs at least one for
// each reference, and inserting or moving a reference means doing the same here. The commas count
// too: neighbouring literals without one between them are joined into a single summary. A comma
// lost between two summaries would merge them and shift every later one to the wrong reference,
// and nothing in this code would notice.
std::vector<KnowledgeEntry> makeTechniques() {
    // Summaries in the order of FrameworkRef::all().
    static const char* const summaries[] = {
        "Attackers control malware over common protocols such as HTTPS so the traffic blends in with normal web use.",
        "Command and control hidden inside DNS lookups, which many networks don't inspect.",
        "Malware generates many random-looking domain names to find its control server, which makes blocking by "
        "name hard.",
        "A protocol used on an unusual port, for example web traffic on a non-web port, to slip past filters.",
        "Stolen data sent out over the same channel the attacker uses to control the malware.",
        "Stolen data uploaded to a legitimate web service such as cloud storage or a code-sharing site.",
        "Messages or sites that trick people into giving their passwords or opening malicious files.",
        "Extra malicious tools or files downloaded onto a machine that is already compromised.",
        "Traffic routed through intermediary servers to hide where it really goes.",
        "A flaw in an app such as a browser or document reader exploited to run malicious code.",
        "An AI model reveals sensitive data it was given or trained on.",
        "Data extracted by querying an AI model's interface.",
        "An AI agent tricked into using its tools to send data to an attacker.",
        "Sensitive data sent or stored without proper encryption, such as passwords over plain HTTP.",
        "Software versions with publicly known security flaws still in use.",
        "Code or updates used without checking they come from a trusted source, for example unsigned or tampered "
        "software.",
        "Under the GDPR, personal data sent outside the EU needs a legal basis such as an adequacy decision or "
        "contractual safeguards.",
        "Under French and EU rules, trackers that aren't strictly necessary need the user's consent.",
    };
    std::vector<KnowledgeEntry> entries;
    // Advances once per reference, in step with the loop: the first reference takes summaries[0],
    // the second summaries[1].
    std::size_t index = 0;
    for (const FrameworkRef& ref : FrameworkRef::all()) {
        // match() looks an entry up as "framework." plus the code of its reference, so the code
        // alone must tell references apart. The framework's name appears in the title, not in the
        // id.
        entries.push_back(summarised("framework." + ref.code, Kind::framework,
                                     ref.framework + " " + ref.code + " " + ref.name, summaries[index++],
                                     ref.url.string()));
    }
    return entries;
}

// Each id has to equal the id of a ThreatFeed, since match() finds the feed in its own catalogue
// by name or id and then asks for "feed." plus that id. With a different id here the entry would
// still be in the table, but that lookup would pass over it silently. The title plays no part in
// the lookup and can be worded freely.
std::vector<KnowledgeEntry> makeFeeds() {
    // Fixes the prefix and the kind in one place, so the list below can't give an entry one
    // without the other.
    const auto feed = [](const char* id, std::string title, const char* summary, const char* source) {
        return summarised(std::string("feed.") + id, Kind::feed, std::move(title), summary, source);
    };
    return {
        feed("urlhaus", "URLhaus (abuse.ch)",
             "Lists websites and servers used to distribute malware, reported by security researchers.",
             "https://urlhaus.abuse.ch/"),
        feed("threatfox", "ThreatFox (abuse.ch)",
             "Shares indicators of compromise: domains and IP addresses linked to malware, including its control "
             "servers.",
             "https://threatfox.abuse.ch/"),
        feed("feodo", "Feodo Tracker (abuse.ch)",
             "Lists servers that control botnets such as Dridex, Emotet and QakBot.", "https://feodotracker.abuse.ch/"),
        feed("spamhaus-drop", "Spamhaus DROP",
             "Lists IP ranges hijacked or controlled by criminals; no legitimate traffic should go to them.",
             "https://www.spamhaus.org/blocklists/do-not-route-or-peer/"),
        feed("phishing-army", "Phishing Army", "Compiles domains used for phishing from several public sources.",
             "https://phishing.army/"),
        feed("openphish", "OpenPhish",
             "Detects phishing websites automatically and publishes a community list of them.",
             "https://openphish.com/"),
        feed("firehol-proxies", "FireHOL open proxies",
             "Aggregates lists of open and abused proxy servers; traffic through them can hide its real destination.",
             "https://iplists.firehol.org/?ipset=firehol_proxies"),
        feed("tor-exits", "Tor exit relays",
             "The last hop of the Tor anonymity network. Not malicious by itself, but it hides who is on the other "
             "side.",
             "https://metrics.torproject.org/"),
    };
}

}  // namespace

// A static local is initialized by the first caller, while other threads that arrive meanwhile
// wait for it. The reference stays good until the program ends its static objects, so callers may
// keep pointers to the entries.
const std::vector<KnowledgeEntry>& concepts() {
    static const std::vector<KnowledgeEntry> table = makeConcepts();
    return table;
}

// entriesForHost copies its entries from this table and conceptsByDomain builds its index from it,
// so a vendor added to makeVendors reaches both.
const std::vector<KnowledgeEntry>& vendors() {
    static const std::vector<KnowledgeEntry> table = makeVendors();
    return table;
}

// The first call also reads FrameworkRef::all(), so a reference added there after this table is
// built would not appear in it.
const std::vector<KnowledgeEntry>& techniques() {
    static const std::vector<KnowledgeEntry> table = makeTechniques();
    return table;
}

// match() doesn't read this table directly but finds its entries through the copy in all().
const std::vector<KnowledgeEntry>& feeds() {
    static const std::vector<KnowledgeEntry> table = makeFeeds();
    return table;
}

// The first call builds whichever of the four parts don't exist yet. The entries are copies: the
// one for "vendor.sentry" here and the one in vendors() are equal but have different addresses, so
// compare entries by id and not by pointer.
const std::vector<KnowledgeEntry>& all() {
    static const std::vector<KnowledgeEntry> table = [] {
        std::vector<KnowledgeEntry> entries;
        // Pointers are listed so that the loop doesn't copy whole tables before inserting from
        // them. The prefixes "concept.", "vendor.", "framework." and "feed." keep ids of different
        // parts apart, so a key need only be unique within its own part; a lookup by id takes the
        // first entry that fits.
        for (const auto* part : {&concepts(), &vendors(), &techniques(), &feeds()}) {
            entries.insert(entries.end(), part->begin(), part->end());
        }
        return entries;
    }();
    return table;
}

}  // namespace tolva::KnowledgeBase
