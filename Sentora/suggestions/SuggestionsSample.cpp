/*
 * Plays made-up traffic, answers and agent activity into the stores behind the Suggestions page,
 * and keeps remembered decisions in a plain vector searched by website. fillSuggestionsSample()
 * runs three fillers in a fixed order, because the agents' step moves the manual clock from which
 * the others date their events. The decision memory calls each callback before its method returns.
 */
#include "suggestions/SuggestionsSample.h"

#include <algorithm>

#include "agents/AgentBaseline.h"
#include "autopilot/AgentWatch.h"
#include "autopilot/Autopilot.h"
#include "connections/ConnectionStore.h"
#include "flow/FlowEvent.h"
#include "hosts/PublicSuffix.h"
#include "memory/ConceptHabits.h"
#include "rules/RuleStore.h"
#include "scheduling/ManualScheduler.h"
#include "security/SecurityPolicy.h"

namespace sentora {
namespace {

// Nothing is measured: each record of the same website gets this one similarity.
constexpr float closeSimilarity = 0.95F;

std::string siteOf(const std::optional<std::string>& host) {
    if (!host) return {};
    return tolva::PublicSuffix::registrableDomain(*host).value_or(*host);
}

// A program of the distribution (which the filter decides without asking, so it is never a
// suggestion), or of no package at all.
tolva::AppIdentity program(const std::string& name, bool packaged = true, std::string path = {}) {
    tolva::AppIdentity app;
    // Without a package signingID stays unset, as it does for crush, opencode and syncd below.
    if (packaged) app.signingID = name;
    app.isPlatformBinary = packaged;
    app.path = path.empty() ? "/usr/bin/" + name : std::move(path);
    return app;
}

// A Flatpak application: signed by its installation, not part of the system.
tolva::AppIdentity flatpak(const std::string& id, const std::string& command) {
    return {.signingID = id,
            .teamID = "flatpak",
            .path = "/var/lib/flatpak/app/" + id + "/current/active/files/bin/" + command,
            .isPlatformBinary = false};
}

tolva::FlowEvent flow(tolva::AppIdentity app, std::optional<std::string> host, std::string ip, tolva::Date at,
                      std::optional<tolva::Action> verdict = tolva::Action::allow) {
    tolva::FlowEvent event;
    event.id = tolva::UUID::random();
    event.kind = tolva::FlowEvent::Kind::opened;
    event.timestamp = at;
    event.app = std::move(app);
    event.remoteHost = std::move(host);
    event.remoteIP = std::move(ip);
    event.remotePort = 443;
    event.verdict = verdict;
    event.bytesOut = 2400;
    return event;
}

// Crush past its learning period, with a new destination and one the Agent mode stopped;
// opencode a day into it.
void fillAgents(AgentWatch& agents, ManualScheduler& clock) {
    const auto crush = program("crush", false, "/usr/local/bin/crush");
    agents.observe(std::vector{flow(crush, "api.github.com", "140.82.121.6", clock.now())});
    clock.advance(2 * 86'400);
    agents.observe(std::vector{
        flow(program("opencode", false, "/usr/local/bin/opencode"), "registry.npmjs.org", "104.16.3.35", clock.now())});
    // The two steps together move the clock by the learning period plus 25 hours (2 days, minus 1
    // day, plus 1 hour), so crush, first seen before both, is past its learning.
    clock.advance(tolva::AgentBaseline::learningPeriod - 86'400 + 3600);
    auto paste = flow(crush, "paste.snippets.example", "198.51.100.23", clock.now().addingSeconds(-1800));
    // Twenty times the 2400 bytes flow() sets.
    paste.bytesOut = 48'000;
    auto stopped =
        flow(crush, "upload.filedrop.example", "198.51.100.77", clock.now().addingSeconds(-600), tolva::Action::deny);
    // A stop by the Agent mode shows in three places that have to agree: the kind, the deny
    // verdict and the policy's rule ID.
    stopped.kind = tolva::FlowEvent::Kind::blocked;
    stopped.matchedRuleID = tolva::SecurityPolicy::ruleID(tolva::SecurityPolicy::Reason::agentNewDestination);
    agents.observe(std::vector{paste, stopped});
}

// The user's earlier answers, which the autopilot follows now that it is on.
void fillAutopilot(RuleStore& rules, Autopilot& autopilot, tolva::Date now) {
    const auto firefox = program("firefox");
    // Two blocked hosts on each of two websites. The lessons come before the decisions below,
    // which need earlier answers to follow.
    for (const char* host :
         {"ads.doubleclick.net", "stats.g.doubleclick.net", "ads.adnetwork.example", "pixel.adnetwork.example"}) {
        autopilot.learn(flow(firefox, host, "142.250.74.66", now), true, tolva::DecisionRecord::Source::prompt);
    }
    const auto git = program("git");
    for (int lesson = 0; lesson < 3; ++lesson) {
        autopilot.learn(flow(git, "api.github.com", "140.82.121.6", now), false, tolva::DecisionRecord::Source::prompt);
    }
    rules.editAppSettings([](AppSettings& settings) { settings.autopilot = true; });
    // With SampleHabitMemory behind the autopilot, this new host falls under doubleclick.net,
    // where two blocked lessons lie; codeload.github.com likewise meets the three allowed ones
    // under github.com.
    autopilot.decide(flow(firefox, "pagead2.googlesyndication.doubleclick.net", "142.250.74.66", now),
                     [](Autopilot::Verdict) {});
    autopilot.decide(flow(git, "codeload.github.com", "140.82.121.9", now), [](Autopilot::Verdict) {});
}

// Destinations no rule decided yet, newest last.
void fillDestinations(ConnectionStore& connections, tolva::Date now) {
    const std::vector<tolva::FlowEvent> events{
        flow(flatpak("org.mozilla.firefox", "firefox"), std::nullopt, "203.0.113.77", now.addingSeconds(-3 * 3600)),
        flow(flatpak("org.gnome.Builder", "gnome-builder"), "cdn.example.co.uk", "198.51.100.14",
             now.addingSeconds(-40 * 60)),
        flow(flatpak("com.slack.Slack", "slack"), "edgeapi.slack.com", "34.226.36.48", now.addingSeconds(-12 * 60)),
        flow(flatpak("com.valvesoftware.Steam", "steam"), "telemetry.steampowered.com", "23.45.112.8",
             now.addingSeconds(-5 * 60), tolva::Action::deny),
        flow(program("syncd", false, "/opt/filesync/bin/syncd"), "files.filesync.example", "203.0.113.40",
             now.addingSeconds(-90)),
    };
    connections.ingest(events);
}

}  // namespace

void SampleHabitMemory::similarDecisions(const tolva::FlowFeatures& features, std::string, std::size_t limit,
                                         std::function<void(std::vector<tolva::HabitNeighbour>)> done) {
    std::vector<tolva::HabitNeighbour> found;
    const auto site = siteOf(features.host);
    for (const auto& record : records_) {
        // Without the test for an empty site, a flow without a host would pair with every hostless
        // record. Matches are taken oldest first until the limit, and the app is not compared.
        if (found.size() < limit && !site.empty() && siteOf(record.host) == site) {
            found.push_back({record, closeSimilarity});
        }
    }
    done(std::move(found));
}

void SampleHabitMemory::remember(tolva::DecisionRecord record, std::function<void()> done) {
    records_.push_back(std::move(record));
    done();
}

void SampleHabitMemory::forgetAll(std::function<void()> done) {
    records_.clear();
    done();
}

void SampleHabitMemory::stats(std::function<void(Stats)> done) {
    // On an empty vector max_element() gives end(), which must not be dereferenced below.
    if (records_.empty()) return done({});
    // Habits are built as of the newest record's date, not the current time, so the result depends
    // on the records alone.
    const auto newest = std::ranges::max_element(
        records_, {}, [](const tolva::DecisionRecord& record) { return record.date.secondsSince1970; });
    done({.habits = tolva::ConceptHabits::build(records_, newest->date),
          .records = static_cast<std::int64_t>(records_.size())});
}

void fillSuggestionsSample(ConnectionStore& connections, RuleStore& rules, Autopilot& autopilot, AgentWatch& agents,
                           ManualScheduler& clock) {
    // Must come first: times read before it would lie a learning period and 25 hours behind the
    // final clock.
    fillAgents(agents, clock);
    fillAutopilot(rules, autopilot, clock.now());
    fillDestinations(connections, clock.now());
}

}  // namespace sentora
