/*
 * Runs typed orders through parse and compares the FirewallCommand, or its absence, with the
 * expected one. Most tests are tables of Order rows handed to expectParses, which compares both
 * sides as JSON text. The later tests call neighbouring functions directly: finding a blocked
 * page, splitting app from target, dropping stop words and filler, and looking up companies.
 * Orders come in several languages, so the rows also cover accents, word order and scripts written
 * without spaces.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "orders/CommandInterpreter.h"
#include "orders/OrderText.h"
#include "orders/OrderVocabulary.h"
#include "shields/BlockedPageKey.h"

namespace tolva::CommandInterpreter {
namespace {

using C = FirewallCommand;
using Mode = FirewallCommand::OperatingMode;
using std::nullopt;

// Shorthand for expected rules. A nullopt app or target is a part the order did not name, and
// names are given in lower case, as parse returns them.
C deny(std::optional<std::string> app, std::optional<std::string> target) { return C::rule(Action::deny, app, target); }
C allow(std::optional<std::string> app, std::optional<std::string> target) {
    return C::rule(Action::allow, app, target);
}

// Text makes a failed comparison show the whole command. "nothing" cannot equal a command, whose
// JSON form is an object.
std::string describe(const std::optional<C>& command) {
    return command ? JSON::textOf(JSON::encode(*command)) : std::string("nothing");
}

// Pairs what the user types with the command it must give; nullopt means the text is not taken as
// an order.
struct Order {
    const char* typed;
    std::optional<C> command;
};

void expectParses(std::span<const Order> orders) {
    for (const auto& [typed, command] : orders)
        EXPECT_EQ(describe(parse(typed)), describe(command)) << "order: " << typed;
}

TEST(CommandInterpreter, RulesNameAnAppATargetOrBoth) {
    // A lone name becomes the target: "Allow Zoom" gives target zoom and no app. It becomes the
    // app when the order speaks of its connections, or when a target follows, as in "block Slack
    // from reaching google". A mode word such as "hotel" is an ordinary name after a block verb.
    // In the last row the extra word keeps "gambling" from selecting the shield, so both words
    // form one target.
    const Order orders[] = {
        {"", nullopt},
        {"hello there", nullopt},
        {"block", nullopt},
        {"Block TikTok", deny(nullopt, "tiktok")},
        {"Allow Zoom", allow(nullopt, "zoom")},
        {"please allow the Teams app", allow(nullopt, "teams")},
        {"bloque tiktok", deny(nullopt, "tiktok")},
        {"屏蔽抖音", deny(nullopt, "抖音")},
        {"nie blokuj zoom", allow(nullopt, "zoom")},
        {"block all Slack connections", deny("slack", nullopt)},
        {"block Slack from reaching google", deny("slack", "google")},
        {"block hotel", deny(nullopt, "hotel")},
        {"block example.com", deny(nullopt, "example.com")},
        {"block gambling for zoom", deny(nullopt, "gambling zoom")},
    };
    expectParses(orders);
}

TEST(CommandInterpreter, ModesLevelsAndSwitches) {
    // Paranoid wins over home when both are named. A short phrase such as "i am in a cafe" sets
    // the level, but the longer sentence about sitting in a cafe does not, so a passing mention
    // changes nothing. Plain "silent mode" means silentAllow, and a block word turns it into
    // silentDeny. "block everything" is the kill switch, not a rule with the target "everything".
    const Order orders[] = {
        {"Go in paranoid mode", C::securityLevel(SecurityLevel::paranoid)},
        {"paranoid", C::securityLevel(SecurityLevel::paranoid)},
        {"mode parano", C::securityLevel(SecurityLevel::paranoid)},
        {"switch to coffee shop mode", C::securityLevel(SecurityLevel::coffeeShop)},
        {"mets le mode café", C::securityLevel(SecurityLevel::coffeeShop)},
        {"hotel mode", C::securityLevel(SecurityLevel::coffeeShop)},
        {"i am in a cafe", C::securityLevel(SecurityLevel::coffeeShop)},
        {"I'm home", C::securityLevel(SecurityLevel::home)},
        {"paranoid at home", C::securityLevel(SecurityLevel::paranoid)},
        {"i am sitting in a cafe right now", nullopt},
        {"autopilot", C::mode(Mode::autopilot)},
        {"silent mode", C::mode(Mode::silentAllow)},
        {"silent mode and block", C::mode(Mode::silentDeny)},
        {"ask me", C::mode(Mode::alert)},
        {"block everything", C::killSwitch(true)},
        {"coupe internet", C::killSwitch(true)},
        {"отключи интернет", C::killSwitch(true)},
        {"turn off the kill switch", C::killSwitch(false)},
        {"kill switch off", C::killSwitch(false)},
        {"turn the firewall off", C::firewall(false)},
        {"firewall on", C::firewall(true)},
        {"active le pare-feu", C::firewall(true)},
        {"turn on child safety", C::childSafety(true)},
        {"turn off parental controls", C::childSafety(false)},
        {"block other browsers", C::safariOnly(true)},
        {"disable safari only", C::safariOnly(false)},
    };
    expectParses(orders);
}

// An order to leave a mode never switches that mode on.
TEST(CommandInterpreter, OrdersToLeaveAModeDoNotEnterIt) {
    // Leaving autopilot or silent mode goes back to alert. Orders to leave alert mode or a
    // security level give nothing, because they do not say what should replace it. One order gives
    // one command: "disable autopilot and block tiktok" yields only the mode change.
    const Order orders[] = {
        {"turn off silent mode", C::mode(Mode::alert)},
        {"disable autopilot", C::mode(Mode::alert)},
        {"switch off the autopilot", C::mode(Mode::alert)},
        {"désactive le mode silencieux", C::mode(Mode::alert)},
        {"turn off alert mode", nullopt},
        {"disable paranoid mode", nullopt},
        {"turn off coffee shop mode", nullopt},
        {"выключи режим паранойи", nullopt},
        // Switching on is unchanged.
        {"enable autopilot", C::mode(Mode::autopilot)},
        {"turn on silent mode", C::mode(Mode::silentAllow)},
        // An off word in another clause, or beside an on word, is about something else.
        {"enable autopilot, stop the prompts", C::mode(Mode::autopilot)},
        {"switch to paranoid mode and remove my old rules", C::securityLevel(SecurityLevel::paranoid)},
        {"go silent. Then remove the old rules", C::mode(Mode::silentAllow)},
        {"turn off the autopilot, it asks too little", C::mode(Mode::alert)},
        {"disable autopilot and block tiktok", C::mode(Mode::alert)},
        {"turn on the kill switch, then stop the prompts", C::killSwitch(true)},
    };
    expectParses(orders);
}

// Negations and times are part of the order, never of what it names.
TEST(CommandInterpreter, TargetsHoldNeitherNegationsNorTimes) {
    const Order orders[] = {
        {"never allow Dropbox", deny(nullopt, "dropbox")},
        {"don't let Chrome talk to doubleclick.net", deny("chrome", "doubleclick.net")},
        {"do not allow zoom", deny(nullopt, "zoom")},
        {"asla izin verme zoom", deny(nullopt, "zoom")},
        {"allow Zoom until 6pm", allow(nullopt, "zoom")},
        {"block slack to google till 18:30", deny("slack", "google")},
        {"block tiktok from 9 to 17", deny(nullopt, "tiktok")},
        {"allow zoom for 2 hours", allow(nullopt, "zoom")},
        {"bloque tiktok demain", deny(nullopt, "tiktok")},
        {"block games until tomorrow", C::shield(Shield::gaming, true)},
        // Numbers that are no clock stay in names.
        {"block 9gag", deny(nullopt, "9gag")},
        {"block 8.8.8.8", deny(nullopt, "8.8.8.8")},
        {"block zoom to 10.0.0.1", deny("zoom", "10.0.0.1")},
    };
    expectParses(orders);
}

TEST(CommandInterpreter, ShieldsByTheirNames) {
    // The flag says whether the shield is on, so allowing, unblocking and "stop blocking" all give
    // false. A shield named as the target wins over the app: "block zoom to gambling" turns on the
    // shield and drops zoom.
    const Order orders[] = {
        {"Block gambling", C::shield(Shield::gambling, true)},
        {"Unblock gambling", C::shield(Shield::gambling, false)},
        {"don't block gambling", C::shield(Shield::gambling, false)},
        {"allow gambling", C::shield(Shield::gambling, false)},
        {"stop blocking social media", C::shield(Shield::socialMedia, false)},
        {"Block adult content for my kids", C::shield(Shield::nsfw, true)},
        {"bloque les réseaux sociaux", C::shield(Shield::socialMedia, true)},
        {"block zoom to gambling", C::shield(Shield::gambling, true)},
        {"block gambling sites", C::shield(Shield::gambling, true)},
        {"block ads and trackers", C::shield(Shield::adsTrackers, true)},
    };
    expectParses(orders);
}

TEST(CommandInterpreter, PagesWithAPathOrQueryAreBlockedAsPages) {
    const std::string key = *BlockedPageKey::make("https://www.Shop.Test/Deals?ref=1");
    ASSERT_EQ(key, "shop.test/deals");
    // Quotes, brackets, a closing full stop and a final slash are stripped around the page. A
    // youtu.be link becomes the watch page, so youtu.be/XyZ gives youtube.com/watch?v=xyz. A host
    // with no path, or only "/", is an ordinary deny rule, and a page without a block or allow
    // word gives nothing.
    const Order orders[] = {
        {"block https://www.Shop.Test/Deals?ref=1", C::blockPage(key, true)},
        {"unblock «shop.test/deals»", C::blockPage(key, false)},
        {"please block (shop.test/deals/).", C::blockPage("shop.test/deals", true)},
        {"never allow shop.test/deals", C::blockPage(key, true)},
        {"block youtu.be/XyZ", C::blockPage("youtube.com/watch?v=xyz", true)},
        {"block Shop.Test", deny(nullopt, "shop.test")},
        {"block shop.test/", deny(nullopt, "shop.test")},
        {"what is shop.test/deals", nullopt},
    };
    expectParses(orders);
    // The bare host is passed over, and the page found loses its query.
    EXPECT_EQ(blockedPage("see shop.test and shop.test/a?b"), "shop.test/a");
    EXPECT_EQ(blockedPage("no page here."), nullopt);
}

TEST(CommandInterpreter, AppsAndTargetsLoseStopWordsAndFiller) {
    // Both sides of "to" are trimmed: "the slack app" leaves slack and "all google servers" leaves
    // google.
    EXPECT_EQ(appAndTarget("block the slack app to all google servers"), (AppAndTarget{"slack", "google"}));
    // The word "traffic" makes zoom the app, where "Allow Zoom" would make it the target.
    EXPECT_EQ(appAndTarget("allow zoom traffic"), (AppAndTarget{"zoom", nullopt}));
    EXPECT_EQ(appAndTarget("block"), (AppAndTarget{}));
    EXPECT_EQ(dropStopWords("the  teams app"), "teams");
    // Chinese is written without spaces, so the stop word is cut from the front of the text
    // instead of being matched as a separate word.
    EXPECT_EQ(dropStopWords("所有抖音"), "抖音");
    EXPECT_EQ(stripFiller("adult content for my kids", vocabulary().fillerWords), "adult");

    const auto& keywords = shieldKeywords();
    // Guards the fixed indexes below. The order of the list is checked with them: adult words at
    // 0, games at 3 and ads at 4.
    ASSERT_EQ(keywords.size(), 7u);
    EXPECT_TRUE(keywords[0].second.contains("adult") && keywords[0].second.contains("adultes"));
    EXPECT_TRUE(keywords[3].second.contains("online games"));
    EXPECT_TRUE(keywords[4].second.contains("ads trackers"));
}

TEST(CommandInterpreter, CompaniesByNameFromTheCatalogue) {
    // Names match as whole words without regard to case or outer spaces, so "google drive" names
    // Google but "googledrive" does not.
    const std::pair<const char*, std::optional<std::string>> phrases[] = {
        {"GOOGLE", "Google"},
        {"  google ", "Google"},
        {"google drive", "Google"},
        {"the microsoft teams servers", "Microsoft"},
        {"googledrive", nullopt},
        // Companies that scams pose as are not named by orders.
        {"paypal", nullopt},
        {"  ", nullopt},
        {"nothing we know of", nullopt},
    };
    for (const auto& [phrase, name] : phrases) EXPECT_EQ(target(phrase), name) << phrase;
    EXPECT_EQ(companyNames().front(), "Microsoft");
    // An unknown company gives an empty list, not an error.
    EXPECT_EQ(brandSuffixes("no such company"), std::vector<std::string>{});
    const auto google = brandSuffixes("GOOGLE");
    EXPECT_NE(std::ranges::find(google, "googleapis.com"), google.end());
}

}  // namespace
}  // namespace tolva::CommandInterpreter
