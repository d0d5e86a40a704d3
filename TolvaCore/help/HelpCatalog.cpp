/*
 * Holds the help topics as one table in code and answers lookups over it. makeTopics() builds the
 * rows through topicOf() and page(), and topics() keeps the result for the rest of the run.
 * topic() scans that list for an id, while pageShortcuts() derives a second table from it, so a
 * page's shortcut is written in one place only. Both reach the list through topics(), so whichever
 * function is called first builds it, and callers need no set-up step.
 */
#include "help/HelpCatalog.h"

#include <initializer_list>

#include "foundation/Localization.h"

namespace tolva::HelpCatalog {
namespace {

using Destination = HelpTopic::Destination;

// Lets the rows leave out optional texts: an empty view becomes nullopt, never an optional that
// holds an empty string. pageShortcuts() depends on this, because it tests whether an anchor or a
// shortcut is there and not whether its text is empty.
std::optional<std::string> present(std::string_view text) {
    return text.empty() ? std::nullopt : std::optional<std::string>(text);
}

// Builds one row of the table. The title, summary and place go through localized(), while the id,
// keywords, symbol, docs and shortcut are kept as written. The first four parameters have the same
// type, as do the last two, so arguments in the wrong order still compile. A row with a shortcut
// but no docs has to pass {} in the docs position, as "page.protection" does; without it "Ctrl+7"
// would land in docs.
HelpTopic topicOf(std::string_view id, std::string_view title, std::string_view summary, std::string_view place,
                  std::initializer_list<std::string_view> keywords, std::string_view symbol, Destination destination,
                  std::string_view docs = {}, std::string_view shortcut = {}) {
    // Each view is copied into a string of its own, so the topic does not depend on the arguments
    // once the call returns; that matters for the keywords, whose initializer list lives only as
    // long as the call's full expression. Designated initializers must follow the order in which
    // HelpTopic declares its members, so reordering them there means reordering them here.
    return HelpTopic{
        .id = std::string(id),
        .title = localized(title),
        .summary = localized(summary),
        .place = localized(place),
        .keywords = std::vector<std::string>(keywords.begin(), keywords.end()),
        .symbol = std::string(symbol),
        .destination = std::move(destination),
        .docs = present(docs),
        .shortcut = present(shortcut),
    };
}

// Makes the destination for a page of the app, or for a section of it when an anchor is given. The
// title is passed on without localized(), unlike the topic's own title, because it serves as a
// key: pageShortcuts() files the shortcut under it. page("Home") has no anchor and stands for the
// whole page, and page("Home", "home.ask") for one section.
Destination page(std::string_view title, std::string_view anchor = {}) {
    // The qualified name selects the Destination's own factory; a plain page(...) here would call
    // this function again.
    return Destination::page(std::string(title), present(anchor));
}

// Builds the whole table anew at each call, localized texts included, which is why topics() calls
// it once and keeps the result. The vector is made from an initializer list, whose elements are
// const, so each topic is copied into it and HelpTopic has to stay copyable.
std::vector<HelpTopic> makeTopics() {
    // Ids must be unique, since topic() returns the first match and a second row with the same id
    // could not be reached. Anchors and docs may repeat: the seven shield topics share the anchor
    // "parental.shields" and the docs "parental-controls". Row order is the order in which
    // topics() lists them. A text split over several literals is joined with nothing in between,
    // so each piece but the last ends in its own space. The joined text is what localized()
    // receives, so rewording a title, summary or place changes that argument too.
    return {
        topicOf("page.home", "Home", "Your dashboard: protection status, today's traffic, and the Ask Vigila box.",
                "Sidebar › Home", {"dashboard", "overview", "start", "summary", "main screen"}, "house", page("Home"),
                "home-dashboard", "Ctrl+1"),
        topicOf("page.globe", "World map",
                "A live map of where your apps connect: every arc is a connection, coloured by what it carries.",
                "Sidebar › World map", {"map", "globe", "world", "countries", "where", "arcs", "live connections"},
                "globe.europe.africa", page("World map"), "world-map", "Ctrl+2"),
        topicOf("page.activity", "Activity",
                "Every connection your apps made, with totals per app and per destination. Ask it questions about "
                "past traffic.",
                "Sidebar › Activity",
                {"history", "log", "connections", "traffic", "bandwidth", "data usage", "past", "statistics"},
                "waveform.path.ecg", page("Activity"), "activity-and-connection-history", "Ctrl+3"),
        topicOf("page.threats", "Threats",
                "Connections to known malicious servers, suspicious destinations and apps with known security flaws.",
                "Sidebar › Threats", {"malware", "danger", "suspicious", "attack", "security", "threat", "virus"},
                "exclamationmark.shield", page("Threats"), "the-threats-page", "Ctrl+4"),
        topicOf("page.suggestions", "Suggestions",
                "Rules that Vigila proposes from what it has learned. Accept or dismiss each one.",
                "Sidebar › Suggestions", {"recommendations", "autopilot", "learned", "proposals", "ideas", "tips"},
                "lightbulb", page("Suggestions"), "use-autopilot-safely", "Ctrl+5"),
        topicOf("agent.profile", "Agent profile",
                "Vigila learns where Claude Code, Cursor and other AI agent apps normally connect. A first-ever "
                "destination or a sudden upload spike is flagged. Choose the Agent profile mode to block new "
                "destinations until you allow them.",
                "Sidebar › Suggestions › AI agents card",
                {"claude code", "cursor", "ai agents", "agent exfiltration", "upload spike", "new destination",
                 "baseline", "mcp"},
                "shield.lefthalf.filled.badge.checkmark", page("Suggestions", "agent.profile"), "agent-profile"),
        topicOf("page.rules", "Rules",
                "Every allow and block rule, per app and destination, with how long it lasts and when it applies.",
                "Sidebar › Rules",
                {"rules", "allow", "block", "edit rule", "delete rule", "firewall rules", "permissions", "list"},
                "checklist", page("Rules"), "per-app-rules", "Ctrl+6"),
        topicOf("page.protection", "Protection",
                "Turn protection on or off and choose how strict Vigila is: security modes, Vigila Pilot, threat "
                "lists and deep inspection.",
                "Sidebar › Protection", {"protection", "firewall", "on off", "strict", "security", "settings"},
                "lock.shield", page("Protection"), {}, "Ctrl+7"),
        topicOf("page.parental", "Parental Controls",
                "Shields that block whole kinds of sites for everyone on this computer, and the Child Safety First "
                "switch.",
                "Sidebar › Parental Controls",
                {"parental", "children", "kids", "family", "filter", "block sites", "child"},
                "figure.and.child.holdinghands", page("Parental Controls"), "parental-controls", "Ctrl+8"),
        topicOf("page.setup", "Setup",
                "The steps that finish installing Vigila: start the network filter service, allow notifications and "
                "set up the AI model.",
                "Sidebar › Setup",
                {"install", "setup", "getting started", "onboarding", "first steps", "permissions", "service"},
                "wrench.and.screwdriver", page("Setup"), "install-and-finish-setup", "Ctrl+9"),
        topicOf("parental.childSafety", "Child Safety First",
                "One switch that turns on every shield suited to children and keeps them on.",
                "Parental Controls › Child Safety First",
                {"child safety", "kids mode", "protect children", "family safe", "safe mode"}, "heart.circle",
                page("Parental Controls", "parental.childSafety"), "parental-controls"),
        topicOf("parental.nsfw", "NSFW Shield", "Blocks adult and pornographic sites.",
                "Parental Controls › Shields › NSFW Shield",
                {"adult", "porn", "nsfw", "explicit", "sexual content", "18+"}, "eye.slash",
                page("Parental Controls", "parental.shields"), "parental-controls"),
        topicOf("parental.gaming", "Gaming Shield",
                "Blocks game stores, launchers, online games and browser-game sites.",
                "Parental Controls › Shields › Gaming Shield",
                {"online games", "video games", "roblox", "fortnite", "steam", "minecraft", "playing"},
                "gamecontroller", page("Parental Controls", "parental.shields"), "parental-controls"),
        topicOf("parental.gambling", "Gambling Shield", "Blocks betting, casino, poker and lottery sites.",
                "Parental Controls › Shields › Gambling Shield",
                {"gambling", "betting", "casino", "poker", "lottery", "bets"}, "suit.club",
                page("Parental Controls", "parental.shields"), "parental-controls"),
        topicOf("parental.drugs", "Drugs Shield", "Blocks sites that sell or promote drugs.",
                "Parental Controls › Shields › Drugs Shield", {"drugs", "cannabis", "weed", "narcotics", "substances"},
                "pills", page("Parental Controls", "parental.shields"), "parental-controls"),
        topicOf("parental.ads", "Ads & Trackers Shield",
                "Blocks advertising and tracking servers in every app, not only in the browser.",
                "Parental Controls › Shields › Ads & Trackers Shield",
                {"ads", "advertising", "trackers", "tracking", "ad blocker", "analytics", "privacy"}, "megaphone",
                page("Parental Controls", "parental.shields"), "parental-controls"),
        topicOf("parental.malware", "Malware & Scams Shield", "Blocks sites known for malware, phishing and scams.",
                "Parental Controls › Shields › Malware & Scams Shield",
                {"malware", "phishing", "scam", "fraud", "virus", "ransomware"}, "ladybug",
                page("Parental Controls", "parental.shields"), "parental-controls"),
        topicOf("parental.socialMedia", "Social Media Shield", "Blocks social networks and their apps.",
                "Parental Controls › Shields › Social Media Shield",
                {"social media", "social networks", "facebook", "instagram", "tiktok", "snapchat", "twitter"},
                "bubble.left.and.bubble.right", page("Parental Controls", "parental.shields"), "parental-controls"),
        topicOf("parental.safariOnly", "Safari only",
                "Lets only one browser reach the web, so the shields cannot be dodged with another browser.",
                "Parental Controls › Browsers › Safari only",
                {"browser", "one browser", "other browsers", "chrome", "firefox", "bypass"}, "safari",
                page("Parental Controls", "parental.browsers"), "parental-controls"),
        topicOf("protection.pause", "Pause or resume protection",
                "Stops or restarts all filtering at once. While protection is paused, every connection is allowed.",
                "Protection › Protection switch",
                {"pause", "resume", "turn off", "disable", "stop filtering", "on off"}, "power",
                page("Protection", "protection.main")),
        topicOf("protection.autopilot", "Vigila Pilot",
                "Answers connection prompts for you from what it learned of your answers, and still asks when it is "
                "unsure.",
                "Protection › Vigila Pilot",
                {"autopilot", "automatic", "auto answer", "learning", "fewer prompts", "ai"}, "sparkles",
                page("Protection", "protection.main"), "autopilot"),
        topicOf("protection.modes", "Security modes",
                "Home, Agent profile, Coffee shop, Paranoid or Under attack: how strict Vigila is for where you are "
                "and what runs on your computer.",
                "Protection › Where are you?",
                {"public wifi", "cafe", "airport", "hotel", "strict", "under attack", "paranoid", "coffee shop",
                 "agent profile", "ai agents", "claude code"},
                "location", page("Protection", "protection.modes"), "security-modes"),
        topicOf("protection.activity", "Activity profiles",
                "Profiles for what you are doing, such as work, gaming or focus, each with its own rules and shields.",
                "Protection › Activity profiles",
                {"profiles", "work mode", "focus", "gaming mode", "activity", "switch profile"},
                "person.crop.rectangle.stack", page("Protection", "protection.activity"), "activity-profiles"),
        topicOf("protection.killSwitch", "Kill switch",
                "Blocks every connection at once, for when something is wrong. Turn it off to go back online.",
                "Protection › Kill switch",
                {"kill switch", "emergency", "block everything", "panic", "disconnect", "offline"}, "bolt.slash",
                page("Protection", "protection.killSwitch"), "kill-switch"),
        topicOf("protection.threatLists", "Threat lists",
                "Public lists of malicious sites and addresses that Vigila keeps up to date and blocks.",
                "Protection › Threat lists",
                {"blocklists", "threat feeds", "urlhaus", "malicious sites", "threat intelligence", "feeds"},
                "list.bullet.rectangle", page("Protection", "protection.blocklists"), "threat-intelligence-feeds"),
        topicOf("protection.ipBlocklist", "Your own IP blocklist",
                "Your own list of addresses and address ranges that are always blocked.",
                "Protection › Threat lists › Your own IP blocklist",
                {"ip", "block ip", "address", "cidr", "range", "custom list"}, "number",
                page("Protection", "protection.blocklists"), "ip-blocklists"),
        topicOf("protection.inspection", "Deep inspection",
                "Looks at the first bytes of connections, without decrypting them, to spot tunnels, leaked secrets "
                "and threats.",
                "Protection › Deep inspection",
                {"inspection", "dpi", "tls", "dns tunnel", "secrets", "packets", "analysis"}, "magnifyingglass",
                page("Protection", "protection.inspection"), "protocol-inspection-without-decryption"),
        topicOf("globe.wifi", "Coffee Shop Armor and Trusted Wi-Fi",
                "Raises protection on open or unknown Wi-Fi networks and relaxes it on the networks you trust.",
                "World map › Wi-Fi",
                {"wifi", "wi-fi", "public network", "hotspot", "trusted network", "cafe", "coffee shop"}, "wifi",
                page("World map", "globe.wifi"), "coffee-shop-armor"),
        topicOf("globe.airdrop", "Bluetooth Shield",
                "Warns when everyone nearby can find this computer over Bluetooth while you are on a network you do "
                "not trust.",
                "World map › Bluetooth",
                {"airdrop", "file sharing", "nearby", "bluetooth", "strangers", "discoverable"},
                "dot.radiowaves.left.and.right", page("World map", "globe.airdrop"), "airdrop-shield"),
        topicOf("globe.clipboard", "Clipboard Armor",
                "Shows which apps read your clipboard and warns when one does so unexpectedly.",
                "World map › Clipboard", {"clipboard", "copy", "paste", "passwords", "snooping"}, "doc.on.clipboard",
                page("World map", "globe.clipboard"), "clipboard-armor"),
        topicOf("globe.usb", "USB Network Protection",
                "Watches network adapters that appear over USB, such as phones and dongles, and can block them.",
                "World map › USB", {"usb", "tethering", "network adapter", "dongle", "ethernet"}, "externaldrive",
                page("World map", "globe.usb"), "usb-network-protection"),
        topicOf("globe.whosOnline", "Who's online",
                "Lists the devices on your local network and tells you when a new one joins.",
                "World map › Who's online",
                {"devices", "local network", "lan", "router", "who is connected", "new device"}, "person.2.wave.2",
                page("World map", "globe.whosOnline"), "whos-online"),
        topicOf("globe.camera", "Camera & mic",
                "Shows who is using the camera or the microphone right now, app by app.", "World map › Camera & mic",
                {"camera", "microphone", "webcam", "mic", "spying", "recording"}, "video",
                page("World map", "globe.camera"), "see-who-uses-camera-microphone"),
        topicOf("home.ask", "Ask Vigila",
                "Type an order in plain language, in any of Vigila's 16 languages: “block Slack”, “bloque les jeux "
                "en ligne”.",
                "Home › Ask Vigila",
                {"assistant", "chat", "natural language", "type a command", "ai", "talk to vigila", "my language",
                 "speak", "multilingual"},
                "sparkle", page("Home", "home.ask"), "use-ask-vigila-in-plain-language"),
        topicOf("rules.block", "Block an app or a website",
                "Type the order in Ask Vigila, such as “block TikTok”, or add a rule on the Rules page.",
                "Rules › Add rule", {"block app", "block website", "block site", "deny", "stop app", "ban"},
                "hand.raised", page("Rules"), "block-an-app-or-a-company"),
        topicOf("rules.timed", "Timed rules",
                "Rules that hold only at certain times, such as “block games after 9 pm”. Type them in Ask Vigila.",
                "Home › Ask Vigila", {"schedule", "timer", "time", "tonight", "bedtime", "weekends", "temporary"},
                "clock", page("Home", "home.ask"), "timed-rules"),
        topicOf("rules.importExport", "Import and export rules",
                "Save your rules to a text file, or load rules from one line by line.", "Rules › Import or Export",
                {"import", "export", "backup", "file", "share rules", "restore"}, "square.and.arrow.up", page("Rules"),
                "import-export-rules"),
        topicOf("threats.investigate", "Investigate a connection",
                "Everything known about a connection: who owns the server, where it is and whether a threat list "
                "names it.",
                "Threats › Investigate", {"investigate", "lookup", "whois", "who is this", "server", "details"},
                "doc.text.magnifyingglass", page("Threats"), "investigate-a-connection"),
        topicOf("threats.appUpdates", "Apps with known security flaws",
                "Apps on this computer with published security flaws, and the version that fixes them.",
                "Threats › Apps with known flaws",
                {"cve", "vulnerability", "update apps", "outdated", "security flaws", "patch"}, "arrow.down.app",
                page("Threats"), "apps-that-need-an-update"),
        topicOf("settings.updates", "Vigila updates",
                "Vigila keeps itself and its lists up to date; choose whether updates install by themselves.",
                "Settings › Updates", {"update", "upgrade", "new version", "automatic updates", "release"},
                "arrow.triangle.2.circlepath", Destination::settings(), "get-updates-automatically"),
        topicOf("settings.places", "Places",
                "Rules and modes that follow the network you are on, such as home, office or travel.",
                "Settings › Places",
                {"places", "location", "home network", "office", "wifi profiles", "network profiles"},
                "mappin.and.ellipse", Destination::settings(), "rule-profiles-by-wifi"),
        topicOf("settings.preferences", "Your preferences",
                "What you told Vigila in your own words, which it remembers when it decides.",
                "Settings › Your preferences", {"preferences", "memory", "remember", "my words", "likes", "habits"},
                "text.quote", Destination::settings(), "your-preferences-in-your-own-words"),
        topicOf("settings.language", "Language",
                "Choose Vigila's language among 16, separately from your system's. Ask Vigila understands orders in "
                "all of them.",
                "Settings › Language",
                {"change language", "translate", "translation", "french", "spanish", "german", "arabic", "chinese",
                 "portuguese", "langue", "idioma", "sprache", "lingua", "język", "dil", "язык"},
                "globe", Destination::settings(), "ask-vigila-in-your-language"),
        topicOf("settings.ai", "On-device AI model",
                "The language model behind Ask Vigila runs on this computer, in the Ollama model server; what you "
                "type never leaves it.",
                "Home › Ask Vigila › AI model",
                {"ai model", "language model", "llm", "download model", "gemma", "offline", "local"}, "cpu",
                page("Home", "home.ask"), "on-device-ai-model"),
        topicOf("settings.ai.intel", "AI on a Linux computer",
                "On Linux, Vigila's model runs through Ollama, a free app installed from its maker's site. The steps "
                "are under Ask Vigila, and your orders still stay on this computer.",
                "Home › Ask Vigila › Use Vigila’s AI on this computer",
                {"intel", "amd", "x86", "ollama", "linux", "no gpu", "gemma", "local ai", "model server"}, "cpu",
                page("Home", "home.ask")),
        topicOf("privacy", "What stays on your computer",
                "Everything Vigila records and learns stays on this computer; nothing is sent to its maker.",
                "Settings › Privacy", {"privacy", "data", "cloud", "telemetry", "what is sent", "personal data"},
                "hand.raised.square", Destination::settings(), "privacy-promise"),
        topicOf("menubar", "Menu bar widget", "Live traffic, recent blocks and quick switches from the system tray.",
                "System tray › Vigila icon", {"menu bar", "status bar", "quick toggle", "tray"}, "menubar.rectangle",
                Destination::menuBar(), "menu-bar-widget"),
        topicOf("prompt", "Connection prompts",
                "What to answer when Vigila asks about a new connection, and what each lifetime means.",
                "A prompt window, shown when an app reaches somewhere new",
                {"popup", "alert", "question", "allow once", "dialog"}, "questionmark.bubble", Destination::prompt(),
                "answer-your-first-connection-prompt"),
        topicOf("filterOffline", "“Filter offline” or no connections",
                "What to do when Vigila's network filter isn't running.", "Sidebar, bottom card",
                {"not working", "broken", "no traffic", "service", "troubleshoot", "problem"},
                "exclamationmark.triangle", page("Setup"), "filter-offline"),
    };
}

}  // namespace

// The list is built at the first call, and later calls return the same vector. Its texts are
// therefore those that localized() gave at that moment; it is not asked again. Since the vector is
// const and never rebuilt, references and pointers to its topics stay good until the program's
// statics are destroyed, and topic() relies on that.
const std::vector<HelpTopic>& topics() {
    // Initialization of a local static is thread-safe: threads that arrive together wait for one
    // of them to build the list. Should makeTopics() throw, the static stays uninitialized and the
    // next call tries again.
    static const std::vector<HelpTopic> all = makeTopics();
    return all;
}

// Finds a topic by its exact id, case included, or returns nullptr. A linear scan is enough for a
// table of a few dozen rows. The pointer leads into the list that topics() keeps, so the caller
// neither frees it nor has to copy the topic.
const HelpTopic* topic(std::string_view id) {
    for (const HelpTopic& candidate : topics()) {
        // The whole id has to match, not a beginning of it: "settings.ai" does not stop at
        // "settings.ai.intel", and "activity" finds neither "page.activity" nor
        // "protection.activity".
        if (candidate.id == id) return &candidate;
    }
    // An empty id ends here as well, since no row has one.
    return nullptr;
}

// Maps a page's title, as written in page(), to the shortcut that opens it, such as "World map" to
// "Ctrl+2". The keys are not localized, so a lookup with a topic's displayed title can miss. The
// rows yield nine entries, "Ctrl+1" to "Ctrl+9"; a page that is not in the map has no shortcut.
const std::map<std::string, std::string>& pageShortcuts() {
    // The lambda is called on the spot, so the map can be filled in a loop and still be const
    // afterwards. It runs at the first call only. It calls topics(), which must not call back into
    // pageShortcuts(): entering a static's initialization again from within itself is undefined
    // behaviour.
    static const std::map<std::string, std::string> shortcuts = [] {
        // Sorted by title, so walking the map starts with "Activity" and "Home" and does not
        // follow the numbers of the shortcuts.
        std::map<std::string, std::string> byPage;
        for (const HelpTopic& candidate : topics()) {
            // Null for a topic that leads elsewhere, such as those made with
            // Destination::settings(), menuBar() or prompt(), so it has to be tested before use.
            // Inside the loop this name hides the page() function above.
            const auto* page = candidate.destination.pageValue();
            // Three tests pick the rows that stand for a whole page and carry a shortcut.
            // "agent.profile" leads to Suggestions but has an anchor, so it is passed over;
            // "rules.block" leads to Rules without an anchor but has no shortcut, so it adds
            // nothing either. "page.rules" passes all three and adds "Rules" with "Ctrl+6".
            // emplace() keeps an entry that is already there, so if two rows gave shortcuts for
            // one page, the earlier row would win. The strings are copied, and the map holds no
            // pointers into the topics.
            if (page && !page->anchor && candidate.shortcut) byPage.emplace(page->title, *candidate.shortcut);
        }
        return byPage;
    }();
    return shortcuts;
}

}  // namespace tolva::HelpCatalog
