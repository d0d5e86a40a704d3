/*
 * Gives each activity profile its fixed key, translated texts, icon name and content categories,
 * and turns those categories into block rules. The switches have no default, so a compiler can
 * warn when a new profile is added; the return after each is reached just for a value outside the
 * enumeration. rules() draws on key, title and categories, then takes the domains from
 * ContentCatalog.
 */
#include "activity/ActivityProfile.h"

#include <algorithm>
#include <unordered_set>

#include "activity/ContentCatalog.h"
#include "foundation/Localization.h"
#include "rules/Rule.h"

namespace tolva {
namespace {

// categories() hands out spans over these arrays, so they need static storage.
constexpr std::array gamesAndSocial{ContentCategory::games, ContentCategory::social};
constexpr std::array gamesSocialAndVideo{ContentCategory::games, ContentCategory::social, ContentCategory::video};
constexpr std::array trackersOnly{ContentCategory::trackers};

}  // namespace

std::string key(ActivityProfile profile) { return "activity." + std::string(rawValue(profile)); }

std::string title(ActivityProfile profile) {
    switch (profile) {
        case ActivityProfile::schoolwork: return localized("Schoolwork");
        case ActivityProfile::focus: return localized("Focus");
        case ActivityProfile::work: return localized("Work & internship");
        case ActivityProfile::privateShopping: return localized("Private shopping & travel");
    }
    return {};
}

// The texts restate what categories() and usesFocusShortcut() decide, so a change there calls for
// a change here.
std::string summary(ActivityProfile profile) {
    switch (profile) {
        case ActivityProfile::schoolwork:
            return localized(
                "Blocks online games and social media. Lessons, YouTube, school and work tools stay open. Vigila "
                "Pilot handles the rest.");
        case ActivityProfile::focus:
            return localized(
                "Everything in Schoolwork, plus Do Not Disturb to silence notifications. Vigila Pilot handles the "
                "rest.");
        case ActivityProfile::work:
            return localized(
                "Blocks social media, games and video streaming. Teams, Office, Zoom and your work tools stay open, "
                "with Do Not Disturb on.");
        case ActivityProfile::privateShopping:
            return localized(
                "Blocks ad networks, analytics and data brokers while you book or buy. The shop, airline and payment "
                "sites keep working.");
    }
    return {};
}

std::string_view symbolName(ActivityProfile profile) {
    switch (profile) {
        case ActivityProfile::schoolwork: return "graduationcap";
        case ActivityProfile::focus: return "moon.stars";
        case ActivityProfile::work: return "briefcase";
        case ActivityProfile::privateShopping: return "bag";
    }
    return {};
}

std::span<const ContentCategory> categories(ActivityProfile profile) {
    switch (profile) {
        case ActivityProfile::schoolwork:
        case ActivityProfile::focus: return gamesAndSocial;
        case ActivityProfile::work: return gamesSocialAndVideo;
        case ActivityProfile::privateShopping: return trackersOnly;
    }
    return {};
}

// Phrased as an exception: a new profile gets the autopilot by default, whereas usesFocusShortcut
// lists its profiles and would leave a new one out.
bool usesAutopilot(ActivityProfile profile) { return profile != ActivityProfile::privateShopping; }

bool usesFocusShortcut(ActivityProfile profile) {
    return profile == ActivityProfile::focus || profile == ActivityProfile::work;
}

std::vector<Rule> rules(ActivityProfile profile, Date createdAt) {
    // The key stays the same in each language, while group and note are fixed in the language in
    // use when the rules are made.
    const std::string profileKey = key(profile);
    const std::string group = title(profile);
    const std::string note = localizedFormat("Blocked while %@ is on", {group});

    std::vector<Rule> rules;
    // Holding views is enough here because the catalog's strings are constants that outlive the
    // set.
    std::unordered_set<std::string_view> collected;
    for (const ContentCategory category : categories(profile)) {
        for (const std::string_view domain : ContentCatalog::domains(category)) {
            // insert reports false for a domain already taken, so the earlier category keeps it.
            // The lists hold 40 games, 40 social and 23 video domains, which makes 103 rules for
            // work.
            if (!collected.insert(domain).second) continue;
            Rule rule;
            rule.id = UUID::random();
            rule.direction = Direction::outbound;
            rule.remote = RemoteMatcher::domain(std::string(domain));
            rule.proto = NetProto::any;
            rule.action = Action::deny;
            rule.lifetime = Lifetime::forever();
            rule.enabled = true;
            rule.createdAt = createdAt;
            rule.note = note;
            rule.profile = profileKey;
            rule.group = group;
            rule.setQuick(true);
            rules.push_back(std::move(rule));
        }
    }
    return rules;
}

}  // namespace tolva
