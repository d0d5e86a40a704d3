/*
 * Turns a firewall command or an activity intent into a plan the user can read, with a summary,
 * details and the fields that say what is to change. Nothing is switched here; the result is only
 * a value. describe sends rule orders on to RulePlans::plan and the other commands to a chain of
 * branches, one for each kind, while profilePlan handles activity profiles on its own. Everything
 * that depends on the present state, such as a running profile or the locale, comes in through the
 * context arguments.
 */
#include "commands/PlanDescriptions.h"

#include <QDateTime>

#include "foundation/Localization.h"
#include "parental/ShieldLook.h"
#include "security/SecurityLevel.h"
#include "shields/Shield.h"

namespace sentora::PlanDescriptions {
namespace {

using tolva::localized;
using tolva::localizedFormat;
using Plan = CommandCenter::Plan;

// Fills what these plans have in common and gives each a fresh random id. The caller then sets the
// field of its own kind; without that, the plan would have words but no change to carry out.
Plan newPlan(const std::string& request, bool usedAI, std::string summary, std::vector<std::string> details = {}) {
    Plan plan;
    plan.id = tolva::UUID::random();
    plan.request = request;
    plan.usedAI = usedAI;
    plan.summary = std::move(summary);
    plan.details = std::move(details);
    return plan;
}

// Every case but the rule, which has a plan of its own.
Plan described(const tolva::FirewallCommand& command, const std::string& request, bool usedAI) {
    using tolva::FirewallCommand;
    // as<> gives a null pointer when the command is of another kind, so the branches are tried in
    // turn and the first match returns. Each one writes only its own fields and leaves the others
    // at their defaults.
    if (const auto* level = command.as<FirewallCommand::Level>()) {
        auto plan = newPlan(request, usedAI, localizedFormat("Switch to %@ mode", {tolva::title(level->level)}),
                            {tolva::summary(level->level)});
        plan.security = level->level;
        return plan;
    }
    if (const auto* mode = command.as<FirewallCommand::Mode>()) {
        auto plan = newPlan(request, usedAI, localizedFormat("Use %@ mode", {modeName(mode->mode)}));
        plan.mode = mode->mode;
        return plan;
    }
    if (const auto* kill = command.as<FirewallCommand::KillSwitch>()) {
        auto plan = kill->on ? newPlan(request, usedAI, localized("Turn on the kill switch"),
                                       {localized("New internet connections are refused; your local network keeps "
                                                  "working.")})
                             : newPlan(request, usedAI, localized("Turn off the kill switch"));
        // Written for off as well as on, so the plan holds the wanted state and not just the
        // wording. The other on/off branches do the same.
        plan.killSwitch = kill->on;
        return plan;
    }
    if (const auto* protection = command.as<FirewallCommand::Firewall>()) {
        auto plan = protection->on ? newPlan(request, usedAI, localized("Turn protection on"))
                                   : newPlan(request, usedAI, localized("Pause protection (observe only)"),
                                             {localized("Connections stay visible but nothing is blocked or asked.")});
        plan.firewall = protection->on;
        return plan;
    }
    if (const auto* shield = command.as<FirewallCommand::ShieldSwitch>()) {
        const std::string name = tolva::Shields::displayName(shield->shield);
        auto plan = newPlan(request, usedAI, localizedFormat(shield->on ? "Turn on %@" : "Turn off %@", {name}),
                            {ShieldLook::blurb(shield->shield),
                             localized("In every app and browser on this computer. Parental Controls shows the list "
                                       "it uses.")});
        // These two belong together: the first says which shield, the second which way it is to be
        // switched.
        plan.shield = shield->shield;
        plan.shieldOn = shield->on;
        return plan;
    }
    if (const auto* child = command.as<FirewallCommand::ChildSafety>()) {
        auto plan = child->on ? newPlan(request, usedAI, localized("Turn on Child Safety First"),
                                        {localized("Adult, gambling, drug and game sites are blocked, and only "
                                                   "Firefox ESR can go online.")})
                              : newPlan(request, usedAI, localized("Turn off Child Safety First"));
        plan.childSafety = child->on;
        return plan;
    }
    if (const auto* safari = command.as<FirewallCommand::SafariOnly>()) {
        auto plan = safari->on ? newPlan(request, usedAI, localized("Let only Firefox ESR go online"),
                                         {localized("Chrome, Chromium, Firefox, Edge, Brave, Opera, Vivaldi and Tor "
                                                    "Browser are blocked.")})
                               : newPlan(request, usedAI, localized("Let every browser go online"));
        plan.safariOnly = safari->on;
        return plan;
    }
    // The last kind is taken without a null check. That holds only because describe keeps rules
    // out and the other kinds have returned above; a new kind of command needs its own branch
    // before this line.
    const auto& page = *command.as<FirewallCommand::BlockPage>();
    auto plan = page.on ? newPlan(request, usedAI, localizedFormat("Block the page %@", {page.page}),
                                  {localized("Everything under this address is blocked; the rest of the site stays "
                                             "open."),
                                   localized("In the browsers with Vigila's extension. Parental Controls › Blocked "
                                             "pages lists it.")})
                        : newPlan(request, usedAI, localizedFormat("Unblock the page %@", {page.page}));
    // The page goes along with its direction, so blocking and unblocking use the same field.
    plan.page = std::pair(page.page, page.on);
    return plan;
}

}  // namespace

std::string modeName(tolva::FirewallCommand::OperatingMode mode) {
    using Mode = tolva::FirewallCommand::OperatingMode;
    switch (mode) {
        case Mode::alert: return localized("Alert");
        case Mode::autopilot: return localized("Vigila Pilot");
        case Mode::silentAllow: return localized("Silent – allow");
        case Mode::silentDeny: return localized("Silent – deny");
    }
    // Reached only by a value outside the enum, since each named mode returns from the switch.
    // There is no default label, so a compiler can warn when a new mode lacks a name.
    return {};
}

CommandCenter::Outcome describe(const tolva::FirewallCommand& command, const std::string& request, bool usedAI,
                                const std::optional<tolva::RuleSchedule>& schedule, const Context& context) {
    const auto* rule = command.as<tolva::FirewallCommand::Rule>();
    // The time window goes no further for these kinds; only rule plans take a schedule.
    if (!rule) return described(command, request, usedAI);
    // Joins the names present with one blank: app "Chrome" and target "Google" give "Chrome
    // Google", a target alone gives just "Chrome". A browser is thus noticed in whichever of the
    // two it was put.
    std::string named;
    for (const auto& part : {rule->app, rule->target}) {
        if (part) named += (named.empty() ? "" : " ") + *part;
    }
    // All three conditions are needed. A block order for Chrome, or an allow order while no
    // browser limit is on, stays an ordinary rule. The plan made here lifts the limit for all
    // browsers, not only the one named, but keeps the user's request as its text.
    if (rule->action == tolva::Action::allow && context.safariOnly && tolva::Shields::mentionsOtherBrowser(named)) {
        return described(tolva::FirewallCommand::safariOnly(false), request, usedAI);
    }
    return RulePlans::plan({.action = rule->action,
                            .app = rule->app,
                            .target = rule->target,
                            .request = request,
                            .usedAI = usedAI,
                            .schedule = schedule},
                           context.rules);
}

CommandCenter::Outcome profilePlan(const tolva::ActivityIntent& intent, const std::string& request,
                                   const ActivityContext& context) {
    const auto* start = std::get_if<tolva::ActivityIntent::Start>(&intent.value());
    // Whatever is not a start is treated as an end. Ending needs a running profile, and the check
    // below also guards the dereference that puts its title in the summary.
    if (!start) {
        if (!context.running) return CommandCenter::NotUnderstood{localized("No profile is running right now.")};
        auto plan = newPlan(request, false, localizedFormat("End %@", {tolva::title(*context.running)}),
                            {localized("Your previous profile, mode and Vigila Pilot setting come back.")});
        plan.activity = intent;
        return plan;
    }
    // A start without an end time is valid and runs until it is stopped. Either text completes the
    // summary, as in "Start … until 18:30".
    const std::string until =
        start->end ? untilText(*start->end, context.locale, context.zone) : localized("until you stop it");
    std::vector<std::string> details{tolva::summary(start->profile)};
    // Missing shortcuts only add a line to the details; the start is still planned.
    if (tolva::usesFocusShortcut(start->profile) && !context.focusShortcutsReady) {
        details.push_back(localized("Focus needs two programs first (Protection › What are you doing?)."));
    }
    auto plan = newPlan(request, false, localizedFormat("Start %@ %@", {tolva::title(start->profile), until}),
                        std::move(details));
    // The whole intent is stored, so a start keeps its exact end time and not just the rounded
    // text above.
    plan.activity = intent;
    return plan;
}

// The date counts seconds and Qt wants milliseconds, so 59400 becomes 59400000; in UTC that is
// 16:30. The zone is passed on explicitly, so the time shown doesn't depend on the machine's own
// setting.
std::string untilText(tolva::Date date, const QLocale& locale, const QTimeZone& zone) {
    const auto moment = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(date.secondsSince1970 * 1000), zone);
    return localizedFormat("until %@", {locale.toString(moment.time(), QLocale::ShortFormat).toStdString()});
}

}  // namespace sentora::PlanDescriptions
