/*
 * Checks the help catalogue against a hand-written copy of its table. The first test compares the
 * topics with that copy row by row, and the later ones look topics up by id and check what is
 * derived from them: documentation addresses, the page-to-shortcut map, equality and the text
 * handed to search. The tests share only the catalogue, which they read and never change, so they
 * can run in any order. A new topic needs a row in the expected table and a new count; one added
 * at the end also moves the last index used in the lookup test, and one without documentation must
 * join the list of exceptions.
 */
#include <gtest/gtest.h>

#include <set>

#include "foundation/Unicode.h"
#include "help/HelpCatalog.h"
#include "help/HelpSearch.h"

namespace tolva {
namespace {

using Destination = HelpTopic::Destination;

// One expected topic. The views point at string literals, which live as long as the program, so
// rows can be copied and returned freely. The two optional fields own their strings and can be
// compared directly with the topic's own optionals.
struct Row {
    std::string_view id, title, symbol;
    Destination destination;
    std::optional<std::string> docs, shortcut;
};

// Shortens the table below. Leaving out the anchor passes an empty optional, which means the page
// as a whole and is not equal to the same page with an anchor.
Destination page(std::string title, std::optional<std::string> anchor = std::nullopt) {
    return Destination::page(std::move(title), std::move(anchor));
}

// The identifying fields of every topic, in table order.
std::vector<Row> expectedRows() {
    // Marks a missing slug or shortcut. The two columns are independent: "page.protection" has a
    // shortcut but no slug, while "agent.profile" has a slug but no shortcut.
    const auto none = std::nullopt;
    // Ten rows share this slug, and seven of them also share the anchor "parental.shields".
    // Neither slugs nor destinations are therefore unique; the id is what tells topics apart.
    const std::string parental = "parental-controls";
    return {
        {"page.home", "Home", "house", page("Home"), "home-dashboard", "Ctrl+1"},
        {"page.globe", "World map", "globe.europe.africa", page("World map"), "world-map", "Ctrl+2"},
        {"page.activity", "Activity", "waveform.path.ecg", page("Activity"), "activity-and-connection-history",
         "Ctrl+3"},
        {"page.threats", "Threats", "exclamationmark.shield", page("Threats"), "the-threats-page", "Ctrl+4"},
        {"page.suggestions", "Suggestions", "lightbulb", page("Suggestions"), "use-autopilot-safely", "Ctrl+5"},
        {"agent.profile", "Agent profile", "shield.lefthalf.filled.badge.checkmark",
         page("Suggestions", "agent.profile"), "agent-profile", none},
        {"page.rules", "Rules", "checklist", page("Rules"), "per-app-rules", "Ctrl+6"},
        {"page.protection", "Protection", "lock.shield", page("Protection"), none, "Ctrl+7"},
        {"page.parental", "Parental Controls", "figure.and.child.holdinghands", page("Parental Controls"), parental,
         "Ctrl+8"},
        {"page.setup", "Setup", "wrench.and.screwdriver", page("Setup"), "install-and-finish-setup", "Ctrl+9"},
        {"parental.childSafety", "Child Safety First", "heart.circle",
         page("Parental Controls", "parental.childSafety"), parental, none},
        {"parental.nsfw", "NSFW Shield", "eye.slash", page("Parental Controls", "parental.shields"), parental, none},
        {"parental.gaming", "Gaming Shield", "gamecontroller", page("Parental Controls", "parental.shields"), parental,
         none},
        {"parental.gambling", "Gambling Shield", "suit.club", page("Parental Controls", "parental.shields"), parental,
         none},
        {"parental.drugs", "Drugs Shield", "pills", page("Parental Controls", "parental.shields"), parental, none},
        {"parental.ads", "Ads & Trackers Shield", "megaphone", page("Parental Controls", "parental.shields"), parental,
         none},
        {"parental.malware", "Malware & Scams Shield", "ladybug", page("Parental Controls", "parental.shields"),
         parental, none},
        {"parental.socialMedia", "Social Media Shield", "bubble.left.and.bubble.right",
         page("Parental Controls", "parental.shields"), parental, none},
        {"parental.safariOnly", "Safari only", "safari", page("Parental Controls", "parental.browsers"), parental,
         none},
        {"protection.pause", "Pause or resume protection", "power", page("Protection", "protection.main"), none, none},
        {"protection.autopilot", "Vigila Pilot", "sparkles", page("Protection", "protection.main"), "autopilot", none},
        {"protection.modes", "Security modes", "location", page("Protection", "protection.modes"), "security-modes",
         none},
        {"protection.activity", "Activity profiles", "person.crop.rectangle.stack",
         page("Protection", "protection.activity"), "activity-profiles", none},
        {"protection.killSwitch", "Kill switch", "bolt.slash", page("Protection", "protection.killSwitch"),
         "kill-switch", none},
        {"protection.threatLists", "Threat lists", "list.bullet.rectangle", page("Protection", "protection.blocklists"),
         "threat-intelligence-feeds", none},
        {"protection.ipBlocklist", "Your own IP blocklist", "number", page("Protection", "protection.blocklists"),
         "ip-blocklists", none},
        {"protection.inspection", "Deep inspection", "magnifyingglass", page("Protection", "protection.inspection"),
         "protocol-inspection-without-decryption", none},
        {"globe.wifi", "Coffee Shop Armor and Trusted Wi-Fi", "wifi", page("World map", "globe.wifi"),
         "coffee-shop-armor", none},
        {"globe.airdrop", "Bluetooth Shield", "dot.radiowaves.left.and.right", page("World map", "globe.airdrop"),
         "airdrop-shield", none},
        {"globe.clipboard", "Clipboard Armor", "doc.on.clipboard", page("World map", "globe.clipboard"),
         "clipboard-armor", none},
        {"globe.usb", "USB Network Protection", "externaldrive", page("World map", "globe.usb"),
         "usb-network-protection", none},
        {"globe.whosOnline", "Who's online", "person.2.wave.2", page("World map", "globe.whosOnline"), "whos-online",
         none},
        {"globe.camera", "Camera & mic", "video", page("World map", "globe.camera"), "see-who-uses-camera-microphone",
         none},
        {"home.ask", "Ask Vigila", "sparkle", page("Home", "home.ask"), "use-ask-vigila-in-plain-language", none},
        {"rules.block", "Block an app or a website", "hand.raised", page("Rules"), "block-an-app-or-a-company", none},
        {"rules.timed", "Timed rules", "clock", page("Home", "home.ask"), "timed-rules", none},
        {"rules.importExport", "Import and export rules", "square.and.arrow.up", page("Rules"), "import-export-rules",
         none},
        {"threats.investigate", "Investigate a connection", "doc.text.magnifyingglass", page("Threats"),
         "investigate-a-connection", none},
        {"threats.appUpdates", "Apps with known security flaws", "arrow.down.app", page("Threats"),
         "apps-that-need-an-update", none},
        {"settings.updates", "Vigila updates", "arrow.triangle.2.circlepath", Destination::settings(),
         "get-updates-automatically", none},
        {"settings.places", "Places", "mappin.and.ellipse", Destination::settings(), "rule-profiles-by-wifi", none},
        {"settings.preferences", "Your preferences", "text.quote", Destination::settings(),
         "your-preferences-in-your-own-words", none},
        {"settings.language", "Language", "globe", Destination::settings(), "ask-vigila-in-your-language", none},
        {"settings.ai", "On-device AI model", "cpu", page("Home", "home.ask"), "on-device-ai-model", none},
        {"settings.ai.intel", "AI on a Linux computer", "cpu", page("Home", "home.ask"), none, none},
        {"privacy", "What stays on your computer", "hand.raised.square", Destination::settings(), "privacy-promise",
         none},
        {"menubar", "Menu bar widget", "menubar.rectangle", Destination::menuBar(), "menu-bar-widget", none},
        {"prompt", "Connection prompts", "questionmark.bubble", Destination::prompt(),
         "answer-your-first-connection-prompt", none},
        {"filterOffline", "“Filter offline” or no connections", "exclamationmark.triangle", page("Setup"),
         "filter-offline", none},
    };
}

// Order is part of what is checked: row i must describe topic i, so moving a topic in the
// catalogue means moving its row too.
TEST(HelpCatalog, HoldsTheTopicsInTableOrder) {
    const auto& topics = HelpCatalog::topics();
    const auto rows = expectedRows();
    // Both sizes are asserted before the loop, because it indexes the two tables with the same i.
    // With an EXPECT here, a catalogue that had lost a topic would be read past its end.
    ASSERT_EQ(topics.size(), 49u);
    ASSERT_EQ(rows.size(), 49u);
    // Collects the ids seen so far. Inserting one that is already there reports false, so a
    // duplicate fails at its second appearance.
    std::set<std::string> ids;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const HelpTopic& topic = topics[i];
        const Row& row = rows[i];
        // Adds the row's id to any failure message from this pass, since the checks below don't
        // name the topic themselves.
        SCOPED_TRACE(row.id);
        EXPECT_EQ(topic.id, row.id);
        EXPECT_EQ(topic.title, row.title);
        EXPECT_EQ(topic.symbol, row.symbol);
        EXPECT_EQ(topic.destination, row.destination);
        // Optionals compare by presence first: two empty ones are equal, and an empty one differs
        // from any slug, so a slug added or dropped by mistake fails here.
        EXPECT_EQ(topic.docs, row.docs);
        EXPECT_EQ(topic.shortcut, row.shortcut);
        // Every topic is written in the same manner.
        EXPECT_TRUE(ids.insert(topic.id).second);
        EXPECT_FALSE(topic.summary.empty());
        EXPECT_FALSE(topic.place.empty());
        // Both bounds are inclusive. "menubar", with exactly four keywords, sits on the lower one,
        // so removing a keyword from it would fail here.
        EXPECT_GE(topic.keywords.size(), 4u);
        EXPECT_LE(topic.keywords.size(), 16u);
        // Lowercasing must leave the keyword as it is, which means it is stored in lower case
        // already. Digits, spaces and signs have no case and pass.
        for (const auto& keyword : topic.keywords) EXPECT_EQ(unicode::lowercased(keyword), keyword);
    }
}

// The row test only asks that summaries and places are not empty; here four topics are compared
// word for word, so rewording one of them means editing this list as well.
TEST(HelpCatalog, TopicsGivenInFullKeepTheirTexts) {
    struct Texts {
        std::string_view id, summary, place;
        // Compared as a vector, so the order of the keywords counts as well as their spelling.
        std::vector<std::string> keywords;
    };
    const Texts texts[] = {
        {"page.home",
         "Your dashboard: protection status, today's traffic, and the Ask Vigila box.",
         "Sidebar › Home",
         {"dashboard", "overview", "start", "summary", "main screen"}},
        {"parental.gaming",
         "Blocks game stores, launchers, online games and browser-game sites.",
         "Parental Controls › Shields › Gaming Shield",
         {"online games", "video games", "roblox", "fortnite", "steam", "minecraft", "playing"}},
        {"prompt",
         "What to answer when Vigila asks about a new connection, and what each lifetime means.",
         "A prompt window, shown when an app reaches somewhere new",
         {"popup", "alert", "question", "allow once", "dialog"}},
        {"menubar",
         "Live traffic, recent blocks and quick switches from the system tray.",
         "System tray › Vigila icon",
         {"menu bar", "status bar", "quick toggle", "tray"}},
    };
    for (const auto& [id, summary, place, keywords] : texts) {
        const HelpTopic* topic = HelpCatalog::topic(id);
        // The pointer is used right below, so a failed lookup has to end the test. The entries
        // after it are then not checked.
        ASSERT_NE(topic, nullptr) << id;
        EXPECT_EQ(topic->summary, summary);
        EXPECT_EQ(topic->place, place);
        EXPECT_EQ(topic->keywords, keywords);
    }
}

// Compares addresses rather than contents: a lookup must return a pointer to the entry in the
// table itself, not to an equal copy, and topics() must give the same table on each call.
TEST(HelpCatalog, FindsATopicByItsExactId) {
    EXPECT_EQ(HelpCatalog::topic("page.home"), &HelpCatalog::topics()[0]);
    // Index 48 is the last of the 49 topics, so together with index 0 the lookup is tried at both
    // ends of the table.
    EXPECT_EQ(HelpCatalog::topic("filterOffline"), &HelpCatalog::topics()[48]);
    // Ids must match in full. A capital letter, a trailing space or a mere prefix such as "page"
    // yields a null pointer, not the nearest topic.
    for (const std::string_view missing : {"Page.Home", "", "page.home ", "page"}) {
        EXPECT_EQ(HelpCatalog::topic(missing), nullptr) << missing;
    }
}

TEST(HelpCatalog, DocumentationAddressesJoinTheSiteAndTheSlug) {
    // The topics whose slug is empty in the expected table. They must give no address at all,
    // rather than one that ends after the docs folder.
    const std::set<std::string_view> withoutDocs = {"page.protection", "protection.pause", "settings.ai.intel"};
    for (const HelpTopic& topic : HelpCatalog::topics()) {
        if (withoutDocs.contains(topic.id)) {
            EXPECT_EQ(topic.docsURL(), std::nullopt) << topic.id;
        } else {
            // Stops before the optional address is dereferenced on the next line.
            ASSERT_TRUE(topic.docsURL()) << topic.id;
            // The slug is appended unchanged, so the address for "page.home" ends in
            // "/en/docs/home-dashboard".
            EXPECT_EQ(topic.docsURL()->string(), "https://sentora.app/en/docs/" + *topic.docs);
        }
    }
    const HelpTopic& camera = *HelpCatalog::topic("globe.camera");
    // The base given here has no path and no trailing slash; the language and docs folders are
    // added by the join.
    EXPECT_EQ(camera.docsURL("http://docs.example")->string(),
              "http://docs.example/en/docs/see-who-uses-camera-microphone");
    // This topic does have a slug, so an empty result can also come from a base that is no
    // address. Callers can't take it to mean that the topic has no documentation.
    EXPECT_EQ(camera.docsURL("not a site"), std::nullopt);
}

TEST(HelpCatalog, OnlyTheNinePagesCarryShortcuts) {
    // Id and shortcut are glued into one string, so a single comparison checks which topics have a
    // shortcut, which one it is, and their order in the table.
    std::vector<std::string> shortcuts;
    for (const HelpTopic& topic : HelpCatalog::topics()) {
        if (topic.shortcut) shortcuts.push_back(topic.id + " " + *topic.shortcut);
    }
    EXPECT_EQ(shortcuts,
              (std::vector<std::string>{"page.home Ctrl+1", "page.globe Ctrl+2", "page.activity Ctrl+3",
                                        "page.threats Ctrl+4", "page.suggestions Ctrl+5", "page.rules Ctrl+6",
                                        "page.protection Ctrl+7", "page.parental Ctrl+8", "page.setup Ctrl+9"}));
    // The map is keyed by page title, not by topic id: "page.globe" appears under "World map".
    // Being a sorted map, it compares equal whatever order the pairs are written in.
    EXPECT_EQ(HelpCatalog::pageShortcuts(), (std::map<std::string, std::string>{{"Home", "Ctrl+1"},
                                                                                {"World map", "Ctrl+2"},
                                                                                {"Activity", "Ctrl+3"},
                                                                                {"Threats", "Ctrl+4"},
                                                                                {"Suggestions", "Ctrl+5"},
                                                                                {"Rules", "Ctrl+6"},
                                                                                {"Protection", "Ctrl+7"},
                                                                                {"Parental Controls", "Ctrl+8"},
                                                                                {"Setup", "Ctrl+9"}}));
}

// The expected table relies on this equality. If it ignored the anchor, for instance, a topic
// leading to the wrong section of the right page would pass the row test.
TEST(HelpCatalog, DestinationsDifferByCaseTitleAndAnchor) {
    EXPECT_EQ(page("Home", "home.ask"), page("Home", "home.ask"));
    EXPECT_NE(page("Home", "home.ask"), page("Home", "home.status"));
    EXPECT_NE(page("Home"), page("Home", "home.ask"));
    EXPECT_NE(page("Home"), page("Rules"));
    EXPECT_NE(Destination::settings(), Destination::menuBar());

    // A copy, so that changing its destination leaves the shared catalogue untouched for the other
    // tests.
    HelpTopic moved = *HelpCatalog::topic("rules.timed");
    EXPECT_EQ(moved, *HelpCatalog::topic("rules.timed"));
    // Only the anchor changes, from "home.ask" to "home.schedule", and that alone must make the
    // two topics unequal.
    moved.destination = page("Home", "home.schedule");
    EXPECT_NE(moved, *HelpCatalog::topic("rules.timed"));
}

TEST(HelpCatalog, SearchItemJoinsSummaryPlaceAndKeywords) {
    // The summary brings its own full stop and is followed by a space; the place gets a full stop
    // and a space after it, and the keywords are joined with commas. The title stays in its own
    // field, as search scores title words higher than words in the text.
    EXPECT_EQ(HelpSearch::Item::forTopic(*HelpCatalog::topic("menubar")),
              (HelpSearch::Item{"menubar", "Menu bar widget",
                                "Live traffic, recent blocks and quick switches from the system tray. System tray › "
                                "Vigila icon. menu bar, status bar, quick toggle, tray"}));
    HelpTopic bare = *HelpCatalog::topic("prompt");
    bare.keywords.clear();
    // Without keywords the separator after the place remains, so the text ends in a full stop and
    // a space.
    EXPECT_TRUE(HelpSearch::Item::forTopic(bare).text.ends_with("somewhere new. "));
}

}  // namespace
}  // namespace tolva
