/*
 * Fills a prompt queue with fixed flows so that the prompt panel can be drawn without live
 * traffic. An identifier selects a flow, a suggestion and how many prompts wait behind it; these
 * go through the queue's ordinary enqueue path with a temporary autopilot that hands the
 * suggestion over. The autopilot lives on the stack, so it has to reply during the call and be
 * taken out of the queue before the function returns.
 */
#include "prompts/PromptSamples.h"

#include "autopilot/Autopilot.h"
#include "connections/ConnectionStore.h"
#include "prompts/PromptQueue.h"
#include "rules/RuleStore.h"

#include <tuple>
#include <vector>

namespace sentora::PromptSamples {

namespace {

// Suggests what it was told to, at once, and answers nothing itself.
class SampleAutopilot final : public Autopilot {
public:
    SampleAutopilot(std::optional<tolva::AutopilotDecision> decision, Scheduler& scheduler)
        : Autopilot({}, scheduler), decision_(std::move(decision)) {}

    // Autopilot
    void decide(const tolva::FlowEvent&, std::function<void(Verdict)> done) override {
        // The empty answer makes the queue append the prompt with this decision instead of
        // replying to it. Calling done before returning matters: fill destroys this object soon
        // after enqueuing.
        done({std::nullopt, decision_.value_or(tolva::AutopilotDecision{})});
    }

private:
    std::optional<tolva::AutopilotDecision> decision_;
};

struct Sample {
    tolva::FlowEvent flow;
    std::optional<tolva::AutopilotDecision> suggestion;
    int waitingBehind = 0;
};

tolva::FlowEvent flow(tolva::AppIdentity app, std::optional<std::string> host, std::string ip, std::uint16_t port) {
    tolva::FlowEvent event;
    event.id = tolva::UUID::random();
    event.kind = tolva::FlowEvent::Kind::opened;
    event.app = std::move(app);
    event.pid = 4242;
    event.remoteHost = std::move(host);
    event.remoteIP = std::move(ip);
    event.remotePort = port;
    event.proto = tolva::NetProto::tcp;
    return event;
}

tolva::AutopilotDecision suggestion(double pDeny, std::vector<tolva::AutopilotDecision::Reason> reasons) {
    return {
        .choice = tolva::AutopilotDecision::Choice::ask, .pDeny = pDeny, .reasons = std::move(reasons), .habit = {}};
}

// An identifier that matches no branch gets the signed card, so a mistyped one still draws
// something.
Sample sample(const QString& id) {
    const tolva::AppIdentity packaged{.signingID = "curl",
                                      .teamID = std::nullopt,
                                      .path = "/usr/bin/curl",
                                      .isPlatformBinary = true,
                                      .signatureInvalid = false};
    if (id == "prompt-modified") {
        auto app = packaged;
        app.signatureInvalid = true;
        return {flow(app, "api.github.com", "140.82.112.5", 443), suggestion(0.1, {{"port:443", -0.6}})};
    }
    if (id == "prompt-unsigned") {
        const tolva::AppIdentity unsigned_{.signingID = std::nullopt,
                                           .teamID = std::nullopt,
                                           .path = "/home/sam/bin/sync-tool",
                                           .isPlatformBinary = false,
                                           .signatureInvalid = false};
        // Without a host name the pickers offer just the server's address and anywhere. The absent
        // suggestion reaches the queue as a default-made decision, not as none.
        return {flow(unsigned_, std::nullopt, "203.0.113.50", 8443), std::nullopt};
    }
    // Both identifiers share one card; fill adds the earlier traffic for "prompt-why" alone.
    if (id == "prompt-lean" || id == "prompt-why") {
        const tolva::AppIdentity flatpak{.signingID = "org.example.Notes",
                                         .teamID = "flatpak",
                                         .path = "/app/bin/notes",
                                         .isPlatformBinary = false,
                                         .signatureInvalid = false};
        return {flow(flatpak, "telemetry.doubleclick.net", "142.250.74.66", 443),
                suggestion(0.82, {{"cat:telemetry", 1.4}, {"night", 0.5}, {"port:443", -0.2}})};
    }
    Sample signed_{flow(packaged, "api.github.com", "140.82.112.5", 443), suggestion(0.2, {{"port:443", -0.7}})};
    if (id == "prompt-waiting") signed_.waitingBehind = 3;
    return signed_;
}

// What two apps already exchanged with the prompted destination's vendor, for the why-block
// panel's "seen" part.
void feedVendorTraffic(ConnectionStore& connections, tolva::Date now) {
    std::vector<tolva::FlowEvent> events;
    for (const auto& [app, host, sent] : {std::tuple{"firefox", "stats.g.doubleclick.net", 18'400},
                                          std::tuple{"chromium", "ad.doubleclick.net", 2'100}}) {
        auto event = flow({.signingID = app, .path = std::string("/usr/bin/") + app, .isPlatformBinary = true}, host,
                          "142.250.74.66", 443);
        event.timestamp = now;
        event.verdict = tolva::Action::allow;
        // Pushed as a copy, since the same event is then changed into its closing one. The pair
        // keeps one id, so both describe a single connection.
        events.push_back(event);
        event.kind = tolva::FlowEvent::Kind::closed;
        event.bytesOut = static_cast<std::uint64_t>(sent);
        // The received amount is derived from the sent one: firefox sends 18,400 bytes and
        // receives 55,200.
        event.bytesIn = 3 * static_cast<std::uint64_t>(sent);
        events.push_back(std::move(event));
    }
    connections.ingest(events);
}

}  // namespace

void fill(const QString& id, PromptQueue& queue, Scheduler& scheduler, tolva::Date deadline) {
    const Sample shown = sample(id);
    // Has to come before the enqueuing: PromptWindow collects the observed traffic once, when a
    // prompt becomes the head, and would not pick up later events for it.
    if (id == "prompt-why" && queue.connections()) feedVendorTraffic(*queue.connections(), scheduler.now());
    SampleAutopilot autopilot(shown.suggestion, scheduler);
    // setServices replaces all three services at once, so the connection store is passed back in
    // to keep it.
    queue.setServices(nullptr, queue.connections(), &autopilot);
    // Counts the head as well: with waitingBehind at 3 the loop enqueues four prompts.
    for (int i = 0; i <= shown.waitingBehind; ++i) {
        auto request = tolva::PromptRequest{shown.flow, deadline};
        // The prompts behind the head are copies of its flow and need ids of their own to be
        // separate flows.
        if (i > 0) request.flow.id = tolva::UUID::random();
        queue.enqueue(request, [](const tolva::PromptAnswer&) {});
    }
    // The queue holds a plain pointer and would use it again in answer(), so it is cleared before
    // the local autopilot goes out of scope.
    queue.setServices(nullptr, queue.connections(), nullptr);
}

}  // namespace sentora::PromptSamples
