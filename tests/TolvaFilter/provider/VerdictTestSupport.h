/*
 * Gives verdict tests a started provider whose surroundings they control: programs are looked up
 * by process id in maps, and the batches handed to the event tap are kept for reading. SetUp fills
 * the identities, puts them and the tap into the provider's settings and starts it. A test then
 * builds flows with flow(), puts rules in force with apply() and reads the outcome through
 * eventsOf() and isOpen(). Work waits on the fixture's queue, so apply() and eventsOf() run or
 * advance it before they return.
 */
#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <set>

#include "attribution/AuditToken.h"
#include "provider/ProviderTestSupport.h"
#include "support/Fixtures.h"
#include "support/Gate.h"

namespace tolva::testing {

// Programs by process id, as the identity resolver would find them.
class FakeIdentities final : public IdentityResolving {
public:
    std::map<std::int32_t, AppIdentity> apps;
    std::map<std::int32_t, platform::FileIdentity> executables;
    std::set<std::string> externalPaths;
    // Programs not known yet, whose resolution waits until `resolved` opens.
    std::set<std::int32_t> unknownYet;
    // Processes whose program cannot be known for sure.
    std::set<std::int32_t> unidentified;
    // Blocks the thread inside resolve() for a pid in `unknownYet`, so a test that lets such a
    // flow through has to open it. known() turns the same pid away first and does not wait.
    Gate resolved;

    using IdentityResolving::resolve;
    std::optional<ResolvedIdentity> known(std::optional<std::span<const std::uint8_t>> auditToken,
                                          const std::optional<RecordedProgram>& program) override {
        const auto token = auditToken ? AuditToken::read(*auditToken) : std::nullopt;
        // Must come before resolve(), which would wait on the gate. A missing or unreadable token
        // is not "not yet": it falls through and comes back as unidentified.
        if (token && unknownYet.contains(token->pid)) return std::nullopt;
        return resolve(auditToken, program);
    }
    ResolvedIdentity resolve(std::optional<std::span<const std::uint8_t>> auditToken,
                             const std::optional<RecordedProgram>&) override {
        const auto token = auditToken ? AuditToken::read(*auditToken) : std::nullopt;
        if (!token) return {.app = AppIdentity::unknown, .unidentified = true};
        // Opening the gate does not take the pid out of `unknownYet`: known() goes on returning
        // nothing for it until the test erases it.
        if (unknownYet.contains(token->pid)) resolved.wait();
        // Wins over an entry in `apps`: a pid in both is reported as unknown, yet still with its
        // pid and uid.
        if (unidentified.contains(token->pid))
            return {AppIdentity::unknown, token->pid, token->uid, std::nullopt, true};
        const auto app = apps.find(token->pid);
        const auto executable = executables.find(token->pid);
        // A pid without an entry in `apps` gives the unknown program but, unlike the branch above,
        // does not set the unidentified flag.
        return {app == apps.end() ? AppIdentity::unknown : app->second, token->pid, token->uid,
                executable == executables.end() ? std::nullopt : std::optional(executable->second)};
    }
    bool isOnExternalDrive(std::string_view path) override {
        // Counted before the lookup, so a path outside `externalPaths` counts as a question too.
        ++driveQuestions;
        return externalPaths.contains(std::string(path));
    }
    std::atomic<int> driveQuestions = 0;
};

inline AppIdentity program(std::string path) { return AppIdentity{std::nullopt, std::nullopt, std::move(path)}; }

// Every event the application would receive, in the order the batches left.
class EventLog {
public:
    // The function holds a plain pointer to this log, so the log must outlive every call to it.
    std::function<void(std::span<const FlowEvent>)> tap() {
        return [this](std::span<const FlowEvent> batch) {
            std::lock_guard lock(mutex_);
            events_.insert(events_.end(), batch.begin(), batch.end());
        };
    }
    // Returns a copy made under the lock, so a caller can walk it while further batches arrive.
    std::vector<FlowEvent> events() const {
        std::lock_guard lock(mutex_);
        return events_;
    }
    std::vector<FlowEvent> of(const UUID& id) const {
        std::vector<FlowEvent> found;
        for (auto& event : events()) {
            if (event.id == id) found.push_back(event);
        }
        return found;
    }

private:
    mutable std::mutex mutex_;
    std::vector<FlowEvent> events_;
};

// These ids tie the fixture together: SetUp names a program for each, and flow() writes one into
// the token that FakeIdentities reads back.
inline constexpr std::int32_t curlPid = 4242;
inline constexpr std::int32_t otherPid = 5151;
inline constexpr std::int32_t resolverPid = 53;

// A started provider whose flows come from known programs and whose events are kept.
struct VerdictFixture : ProviderFixture {
    std::shared_ptr<FakeIdentities> identities = std::make_shared<FakeIdentities>();
    // SetUp copies this pointer into the settings, so a test that wants agents has to set it
    // before SetUp runs, for example in a derived fixture's constructor.
    std::shared_ptr<AgentResolving> agents;  // none: the provider knows no agent
    EventLog sent;

    void SetUp() override {
        identities->apps[curlPid] = program("/usr/bin/curl");
        identities->apps[otherPid] = program("/usr/bin/wget");
        identities->apps[resolverPid] = {"systemd-resolved", std::nullopt, "/usr/lib/systemd/systemd-resolved", true};
        auto settings = environment();
        settings.identities = identities;
        // The resolver runs in its service's control group.
        settings.systemResolvers = ResolverServices(
            ResolverServices::debian(),
            {.controlGroup = [](std::int32_t pid) -> std::optional<std::string> {
                 // Just this one pid has a control group here, and the user lookup below finds
                 // nobody, so a process can be matched by its group but not by a service's user.
                 if (pid != resolverPid) return std::nullopt;
                 return "/system.slice/systemd-resolved.service";
             },
             .userID = [](const std::string&) -> std::optional<std::uint32_t> { return std::nullopt; }});
        settings.agents = agents;
        settings.eventTap = sent.tap();
        // Comes last because the settings are moved away here; changing them afterwards would not
        // reach the provider.
        start(std::move(settings));
    }

    // Draws a fresh random identifier on each call, so two flows to the same host stay distinct in
    // the log. The default protocol 6 is TCP; pass 17 for UDP.
    static FlowDescription flow(std::string host, std::uint16_t port, std::int32_t pid = curlPid,
                                std::optional<std::string> hostname = std::nullopt, int protocol = 6) {
        FlowDescription description;
        description.identifier = UUID::random();
        description.processAuditToken = AuditToken{.pid = pid, .pidVersion = 1}.bytes();
        description.remoteEndpoint = FlowEndpoint{std::move(host), port};
        description.socketProtocol = protocol;
        description.remoteHostname = std::move(hostname);
        return description;
    }

    // Puts `rules` and `settings` in force as pushes from the application do.
    void apply(std::vector<Rule> rules, FilterSettings settings = {}) {
        // Both pushes are made each time, so apply(rules) without settings also puts the default
        // settings back in force.
        provider->rulesDidChange(std::move(rules));
        provider->settingsDidChange(std::move(settings));
        queue.runDue();
    }
    // The events that left by now (the batcher sends ten times a second).
    std::vector<FlowEvent> eventsOf(const UUID& id) {
        // Moves the clock by 0.2 s, two sending periods of 0.1 s, on every call. Tests that watch
        // a deadline have to count that time in.
        queue.advance(0.2);
        return sent.of(id);
    }
    // Reads the provider as it stands and does not move the queue, unlike eventsOf().
    bool isOpen(const UUID& id) const {
        for (auto& event : provider->openFlows()) {
            if (event.id == id) return true;
        }
        return false;
    }
};

// A rule for every destination of every app.
inline Rule everything(Action action) {
    Rule rule = ruleFor("", action);
    // Set after ruleFor() so that it replaces whatever destination the helper chose.
    rule.remote = RemoteMatcher::any();
    return rule;
}

// Starts from default settings, so a test states just the fields it changes, inline in a call of
// apply().
inline FilterSettings settingsWith(std::function<void(FilterSettings&)> change) {
    FilterSettings settings;
    change(settings);
    return settings;
}

}  // namespace tolva::testing
