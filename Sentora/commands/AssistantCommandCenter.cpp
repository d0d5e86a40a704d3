#include "commands/AssistantCommandCenter.h"

#include <QPointer>
#include <set>

#include "assistant/AIEngine.h"
#include "commands/ModelOrders.h"
#include "commands/PlanDescriptions.h"
#include "connections/ConnectionStore.h"
#include "firewall/Firewall.h"
#include "foundation/Localization.h"
#include "foundation/Unicode.h"
#include "orders/CommandInterpreter.h"
#include "orders/TimePhrases.h"
#include "parental/ActivityManager.h"
#include "parental/BlockedPagesService.h"
#include "parental/ShieldService.h"
#include "rules/RuleStore.h"
#include "scheduling/Scheduler.h"

namespace sentora {
namespace {

using tolva::localized;
using tolva::localizedFormat;

std::string joinedFailures(const std::vector<std::string>& failures) {
    std::string joined;
    for (const auto& failure : failures) joined += (joined.empty() ? "" : " ") + failure;
    return joined;
}

}  // namespace

AssistantCommandCenter::AssistantCommandCenter(Services services, QObject* parent)
    : CommandCenter(parent), services_(std::move(services)) {}

std::string AssistantCommandCenter::notUnderstoodText() {
    return localized("I didn't understand that. Try “block Teams”, “allow Anthropic”, or “go in paranoid mode”.");
}

std::string AssistantCommandCenter::modelGaveNothingText() {
    return localized(
        "I couldn't turn that into a firewall action. Try naming an app or a company, for example “block Slack”.");
}

// ---- Reading an order ----

void AssistantCommandCenter::submit(const std::string& order) {
    const std::string trimmed(tolva::unicode::trimmingWhitespace(order));
    if (trimmed.empty()) return;
    setMessage(std::nullopt);
    setPending(std::nullopt);
    setThinking(true);
    const std::uint64_t generation = ++generation_;
    auto scheduled = tolva::CommandInterpreter::extractSchedule(trimmed);
    const Reading reading{.order = trimmed,
                          .reading = scheduled.schedule ? std::move(scheduled.text) : trimmed,
                          .schedule = scheduled.schedule};
    QPointer<AssistantCommandCenter> weak(this);
    evaluate(reading, [weak, generation](Outcome outcome) {
        // A newer order was given meanwhile: its outcome is the one to show.
        if (!weak || generation != weak->generation_) return;
        if (auto* plan = std::get_if<Plan>(&outcome)) {
            weak->setPending(std::move(*plan));
        } else {
            weak->setMessage(std::get<NotUnderstood>(outcome).text);
        }
        weak->setThinking(false);
    });
}

void AssistantCommandCenter::evaluate(const Reading& reading, std::function<void(Outcome)> done) {
    if (const auto command = tolva::CommandInterpreter::parse(reading.reading)) {
        auto local = describe(*command, reading, false);
        if (std::holds_alternative<Plan>(local) || !modelReady()) return done(std::move(local));
        QPointer<AssistantCommandCenter> weak(this);
        return askModel(reading, [weak, reading, local = std::move(local), done](auto decoded) {
            if (!weak || !decoded) return done(local);
            done(weak->describe(*decoded, reading, true));
        });
    }
    const auto now = services_.scheduler.now();
    if (const auto intent = tolva::ActivityIntent::parse(reading.order, now, services_.calendar)) {
        std::optional<tolva::ActivityProfile> running;
        if (services_.activity) {
            if (const auto& session = services_.activity().session()) running = session->profile;
        }
        return done(PlanDescriptions::profilePlan(
            *intent, reading.order,
            {.running = running,
             .focusShortcutsReady = services_.activity && services_.activity().focusShortcutsReady(),
             .locale = services_.locale,
             .zone = services_.zone}));
    }
    if (!modelReady()) return done(NotUnderstood{notUnderstoodText()});
    QPointer<AssistantCommandCenter> weak(this);
    askModel(reading, [weak, reading, done](auto decoded) {
        if (!weak || !decoded) return done(NotUnderstood{modelGaveNothingText()});
        done(weak->describe(*decoded, reading, true));
    });
}

CommandCenter::Outcome AssistantCommandCenter::describe(const tolva::FirewallCommand& command, const Reading& reading,
                                                        bool usedAI) const {
    std::vector<tolva::AppIdentity> seen;
    for (const auto& app : services_.connections.apps()) seen.push_back(app.app);
    const auto candidates = RulePlans::candidates(seen, services_.rules.rules());
    const bool safariOnly = services_.rules.filterSettings().safariOnly;
    return PlanDescriptions::describe(
        command, reading.order, usedAI, reading.schedule,
        {.safariOnly = safariOnly,
         .rules = {.candidates = candidates, .rules = services_.rules.rules(), .now = services_.scheduler.now()}});
}

bool AssistantCommandCenter::modelReady() const { return services_.ai && services_.ai->isReady(); }

void AssistantCommandCenter::askModel(const Reading& reading,
                                      std::function<void(std::optional<tolva::FirewallCommand>)> done) {
    std::vector<std::string> apps;
    for (const auto& app : services_.connections.apps()) apps.push_back(app.app->displayName());
    services_.ai->ask(ModelOrders::systemText(apps), reading.reading,
                      [text = reading.reading, done = std::move(done)](std::optional<std::string> reply) {
                          done(ModelOrders::decodeReply(reply, text));
                      });
}

// ---- Carrying out a plan ----

void AssistantCommandCenter::apply() {
    if (!pending()) return;
    const Plan plan = *pending();
    auto& rules = services_.rules;
    std::vector<std::string> failures;

    if (!plan.removeRuleIDs.empty()) {
        rules.deleteRules(std::set<tolva::UUID>(plan.removeRuleIDs.begin(), plan.removeRuleIDs.end()));
    }
    std::vector<tolva::UUID> stored;
    for (const auto& rule : plan.addRules) {
        if (const auto upserted = rules.upsert(rule)) {
            stored.push_back(*upserted);
        } else {
            failures.push_back(localizedFormat("A rule could not be saved (%@).", {upserted.error()}));
        }
    }
    if (!stored.empty() && services_.addPreference) {
        services_.addPreference(tolva::Preference{.id = tolva::UUID::random(),
                                                  .text = plan.request,
                                                  .summary = plan.summary,
                                                  .ruleIDs = stored,
                                                  .createdAt = services_.scheduler.now()});
    }
    if (plan.security) {
        const auto level = *plan.security;
        rules.editFilterSettings([level](tolva::FilterSettings& settings) { settings.securityLevel = level; });
    }
    if (plan.mode) setMode(*plan.mode);
    if (plan.killSwitch) {
        services_.firewall.setKillSwitch(*plan.killSwitch);
        if (rules.filterSettings().killSwitch != *plan.killSwitch) {
            failures.push_back(localized("The kill switch needs the firewall on first."));
        }
    }
    if (plan.firewall) {
        QPointer<Firewall> firewall(&services_.firewall);
        services_.scheduler.after(0, [firewall, on = *plan.firewall] {
            if (firewall) firewall->setFirewallEnabled(on);
        });
    }
    if (plan.activity && services_.activity) {
        auto& activity = services_.activity();
        if (const auto* start = std::get_if<tolva::ActivityIntent::Start>(&plan.activity->value())) {
            activity.start(start->profile, start->end);
            const auto& session = activity.session();
            if (!session || session->profile != start->profile) {
                failures.push_back(localized("The profile could not be started."));
            }
        } else {
            activity.stop();
            if (activity.session()) failures.push_back(localized("The profile could not be ended."));
        }
    }
    if ((plan.shield || plan.childSafety || plan.safariOnly) && services_.shields) {
        auto& shields = services_.shields();
        if (plan.shield) {
            shields.setShield(*plan.shield, plan.shieldOn);
            if (shields.isOn(*plan.shield) != plan.shieldOn) {
                failures.push_back(localized("The shield could not be switched."));
            }
        }
        if (plan.childSafety) {
            shields.setChildSafety(*plan.childSafety);
            if (shields.childSafetyOn() != *plan.childSafety) {
                failures.push_back(localized("Child Safety First could not be switched."));
            }
        }
        if (plan.safariOnly) {
            shields.setSafariOnly(*plan.safariOnly);
            if (shields.safariOnly() != *plan.safariOnly) {
                failures.push_back(localized("Single-browser mode could not be switched."));
            }
        }
    }
    if (plan.page && services_.blockedPages) {
        auto& pages = services_.blockedPages();
        if (plan.page->second) {
            using Added = BlockedPagesService::AddResult;
            const Added added = pages.add(plan.page->first);
            if (added == Added::wholeSite) {
                failures.push_back(localizedFormat(
                    "“%@” is a whole website: block it with a rule, or name a page on it.", {plan.page->first}));
            } else if (added == Added::notAPage) {
                failures.push_back(localizedFormat("“%@” names no page to block.", {plan.page->first}));
            }
        } else {
            pages.remove(plan.page->first);
        }
    }

    recordApplied(plan.request);
    // "Done" only for a plan carried out whole; otherwise the message says what stopped it.
    setMessage(failures.empty() ? localizedFormat("Done: %@", {plan.summary})
                                : localizedFormat("Not everything was done: %@", {joinedFailures(failures)}));
    setPending(std::nullopt);
}

void AssistantCommandCenter::setMode(tolva::FirewallCommand::OperatingMode mode) {
    using Mode = tolva::FirewallCommand::OperatingMode;
    services_.rules.editAppSettings([mode](AppSettings& settings) { settings.autopilot = mode == Mode::autopilot; });
    services_.rules.editFilterSettings([mode](tolva::FilterSettings& settings) {
        switch (mode) {
            case Mode::alert:
            case Mode::autopilot: settings.promptsEnabled = true; break;
            case Mode::silentAllow:
                settings.promptsEnabled = false;
                settings.defaultAllow = true;
                break;
            case Mode::silentDeny:
                settings.promptsEnabled = false;
                settings.defaultAllow = false;
                break;
        }
    });
}

}  // namespace sentora
