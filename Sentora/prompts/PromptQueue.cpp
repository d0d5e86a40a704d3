#include "prompts/PromptQueue.h"

#include <spdlog/spdlog.h>

#include <algorithm>

#include "Log.h"
#include "ProcessTable.h"
#include "SocketTables.h"
#include "autopilot/Autopilot.h"
#include "prompts/PromptPanel.h"
#include "rules/RuleStore.h"

namespace sentora {

PromptQueue::PromptQueue(Scheduler& scheduler, std::unique_ptr<PromptPanel> panel,
                         const tolva::platform::ProcessTable* processes, const tolva::platform::OpenSockets* sockets,
                         QObject* parent)
    : QObject(parent), scheduler_(scheduler), panel_(std::move(panel)), processes_(processes), sockets_(sockets) {}

// Prompts still waiting are dropped unanswered: the filter applies its own default to them.
PromptQueue::~PromptQueue() {
    deadlineTask_.cancel();
    programCheckTask_.cancel();
}

void PromptQueue::setServices(RuleStore* rules, ConnectionStore* connections, Autopilot* autopilot) {
    rules_ = rules;
    connections_ = connections;
    autopilot_ = autopilot;
}

RuleStore* PromptQueue::rules() const { return rules_; }

void PromptQueue::setPanel(std::unique_ptr<PromptPanel> panel) {
    panel_->dismiss();
    panel_ = std::move(panel);
    if (!items_.empty()) panel_->present();
}

void PromptQueue::enqueue(const tolva::PromptRequest& request, ExtensionClient::AnswerReply reply) {
    if (!autopilot_) {
        append({tolva::UUID::random(), request, std::move(reply), std::nullopt});
        return;
    }
    QPointer<PromptQueue> weak(this);
    auto held = std::make_shared<ExtensionClient::AnswerReply>(std::move(reply));
    autopilot_->decide(request.flow, [weak, request, held](Autopilot::Verdict verdict) {
        // The autopilot's answer goes out whether or not the queue is still there; it has
        // stored its own rule.
        if (verdict.answer) return (*held)(*verdict.answer);
        if (weak) return weak->append({tolva::UUID::random(), request, std::move(*held), std::move(verdict.decision)});
        // Dropped now, not when the callback goes: the filter hears at once that no answer comes.
        *held = nullptr;
    });
}

void PromptQueue::answer(const tolva::PromptAnswer& answer) {
    if (items_.empty()) return;
    auto head = takeHead();
    const auto& flow = head.request.flow;
    if (autopilot_)
        autopilot_->learn(flow, answer.action == tolva::Action::deny, tolva::DecisionRecord::Source::prompt);
    if (answer.lifetime.kind() != tolva::Lifetime::Kind::once) {
        auto rule = answer.rule(flow, scheduler_.now());
        // A rule for an address keeps the name the user saw in the prompt.
        if (answer.scope.kind() == tolva::RemoteMatcher::Kind::ip && flow.host()) rule.note = "DNS: " + *flow.host();
        if (rules_) rules_->upsert(rule);
    }
    head.reply(answer);
    advance();
}

void PromptQueue::dropAll() {
    if (items_.empty()) return;
    items_.clear();
    Q_EMIT itemsChanged();
    advance();
}

void PromptQueue::append(Item item) {
    items_.push_back(std::move(item));
    Q_EMIT itemsChanged();
    if (items_.size() == 1) {
        showHead();
        checkPrograms();
    }
}

// Runs while prompts wait.
void PromptQueue::checkPrograms() {
    programCheckTask_.cancel();
    if (!processes_ || items_.empty()) return;
    QPointer<PromptQueue> weak(this);
    programCheckTask_ = scheduler_.after(programCheckPeriod, [weak] {
        if (!weak) return;
        weak->dropPromptsNobodyWaitsFor();
        weak->checkPrograms();
    });
}

// A process the tables cannot read may still run and wait: only one known to be gone, or known
// to hold no socket of the connection, is let go.
bool PromptQueue::nobodyWaitsFor(const Item& item) const {
    using State = tolva::platform::ProcessStatus::State;
    using Kind = tolva::platform::OpenSockets::Kind;
    const auto& flow = item.request.flow;
    if (flow.pid <= 0) return false;
    if (processes_->status(flow.pid).state == State::gone) return true;
    // An inbound connection has no socket of its own until it is let in.
    if (!sockets_ || flow.direction != tolva::Direction::outbound) return false;
    if (flow.proto != tolva::NetProto::tcp && flow.proto != tolva::NetProto::udp) return false;
    const auto kind = flow.proto == tolva::NetProto::tcp ? Kind::stream : Kind::datagram;
    return sockets_->holdsSocketTo(flow.pid, kind, flow.remoteIP, flow.remotePort) == false;
}

void PromptQueue::dropPromptsNobodyWaitsFor() {
    // Each is looked at once: the tables may change between two looks.
    std::vector<Item> kept;
    bool headDropped = false;
    for (std::size_t index = 0; index < items_.size(); ++index) {
        if (!nobodyWaitsFor(items_[index])) {
            kept.push_back(std::move(items_[index]));
        } else if (index == 0) {
            headDropped = true;
        }
    }
    const auto dropped = items_.size() - kept.size();
    items_ = std::move(kept);
    if (dropped == 0) return;
    tolva::platform::logger("prompts")->info("{} prompts left: their programs gave up or exited", dropped);
    Q_EMIT itemsChanged();
    if (headDropped) advance();
}

void PromptQueue::showHead() {
    if (items_.empty()) return;
    deadlineTask_.cancel();
    const auto& head = items_.front();
    const double delay =
        std::max(deadlineMargin, head.request.deadline.secondsSince(scheduler_.now()) - deadlineMargin);
    QPointer<PromptQueue> weak(this);
    deadlineTask_ = scheduler_.after(delay, [weak, id = head.id] {
        if (weak) weak->expire(id);
    });
    tolva::platform::logger("prompts")->info("asking about a new flow ({} waiting)", items_.size());
    panel_->present();
}

void PromptQueue::expire(const tolva::UUID& headID) {
    // A timer left from an earlier head never answers the one shown now.
    if (items_.empty() || items_.front().id != headID) return;
    auto head = takeHead();
    // Without a rule store the default is unknown: the reply is dropped, and the filter applies
    // its own default rather than hearing "allow" from here.
    if (rules_) {
        const auto action = rules_->filterSettings().defaultAllow ? tolva::Action::allow : tolva::Action::deny;
        head.reply(tolva::PromptAnswer{
            .action = action, .lifetime = tolva::Lifetime::once(), .scope = tolva::RemoteMatcher::any()});
    }
    advance();
}

PromptQueue::Item PromptQueue::takeHead() {
    auto head = std::move(items_.front());
    items_.erase(items_.begin());
    Q_EMIT itemsChanged();
    return head;
}

void PromptQueue::advance() {
    deadlineTask_.cancel();
    if (items_.empty()) {
        programCheckTask_.cancel();
        panel_->dismiss();
    } else {
        showHead();
    }
}

ConnectionStore* PromptQueue::connections() const { return connections_; }

}  // namespace sentora
