// Paused flows: decided again on the work queue, joined to the prompt of their app and
// destination, and resumed exactly once with the answer, a later decision or the default action.

#include <algorithm>

#include "provider/FilterDataProvider.h"

namespace tolva {

void FilterDataProvider::prompt(PausedFlow paused) {
    // A flow paused just before stop reaches the queue after the drain: nobody will ask for it.
    if (stopped_) return resumeFlows({std::move(paused)}, Outcome::defaultAction, std::nullopt);

    const Date now = environment_.clock.now();
    const auto snapshot = inputs_.load();
    const DecisionInputs& inputs = *snapshot;
    // The flow gets its answer (or the default) while the source still holds it, so that what
    // the filter reports is what the flow did; and the prompt asks no longer than that, so that
    // its countdown is how long the connection waits.
    double promptDeadline = std::min(inputs.promptDeadline, FilterSettings::longestPromptDeadline);
    if (const auto hold = environment_.source.holdLimit()) {
        promptDeadline = std::min(promptDeadline, std::max(0.0, *hold - holdMargin));
    }
    const auto deadlines = PromptDeadlines::starting(now, promptDeadline, paused.event.proto, udpPauseLimit);
    // Only identified programs are asked about.
    const auto decision = decide(paused.event, false, inputs, now);
    if (decision.kind() != Decision::Kind::ask) {
        const auto outcome = decision.kind() == Decision::Kind::allow ? Outcome::allow : Outcome::deny;
        return resumeFlows({std::move(paused)}, outcome, decision.ruleID());
    }

    auto event = paused.event;
    const auto enqueued = prompts_.enqueue(event, std::move(paused), deadlines.request, deadlines.flow);
    const auto* request = enqueued.request();
    if (!request) return;  // joined the prompt already asked
    auto current = server();
    if (!current) {
        return resumeFlows(prompts_.resolve(enqueued.key()), Outcome::defaultAction, std::nullopt);
    }
    current->ask(*request, [weak = weak_from_this(), key = enqueued.key(),
                            request = *request](std::optional<PromptAnswer> reply) mutable {
        auto provider = weak.lock();
        if (!provider) return;
        provider->work_.async([weak = std::move(weak), key = std::move(key), request = std::move(request),
                               reply = std::move(reply)]() mutable {
            if (auto self = weak.lock()) self->answer(key, request, std::move(reply));
        });
    });
}

void FilterDataProvider::answer(const PromptKey& key, const PromptRequest& request, std::optional<PromptAnswer> reply) {
    auto flows = prompts_.resolve(key);
    if (!reply) return resumeFlows(std::move(flows), Outcome::defaultAction, std::nullopt);
    const auto outcome = reply->action == Action::allow ? Outcome::allow : Outcome::deny;
    if (reply->lifetime.kind() == Lifetime::Kind::once) return resumeFlows(std::move(flows), outcome, std::nullopt);

    // Made even when the prompt has expired meanwhile: later flows to the destination follow it.
    auto rule = reply->rule(request.flow, environment_.clock.now());
    const auto ruleID = rule.id;
    const bool tiedToProcess = rule.lifetime.pid().has_value();
    {
        std::lock_guard lock(mutex_);
        provisionalRules_.push_back(std::move(rule));
    }
    rebuildEngine();
    if (tiedToProcess) keepProcessStarts();
    resumeFlows(std::move(flows), outcome, ruleID);
}

}  // namespace tolva
