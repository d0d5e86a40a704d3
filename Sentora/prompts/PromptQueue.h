#pragma once

#include <QObject>
#include <QPointer>
#include <memory>
#include <optional>
#include <vector>

#include "autopilot/AutopilotDecision.h"
#include "foundation/UUID.h"
#include "link/ExtensionClient.h"
#include "prompts/PromptRequest.h"
#include "scheduling/Scheduler.h"

namespace tolva::platform {
class OpenSockets;
class ProcessTable;
}  // namespace tolva::platform

namespace sentora {

class Autopilot;
class ConnectionStore;
class PromptPanel;
class RuleStore;

// The filter's connection prompts. The autopilot may answer each first; the rest wait first in,
// first out, the head on the prompt panel, until the user answers it or, half a second before the
// filter's deadline, the default action answers it for this connection only. Each reply is
// called once; a reply dropped unanswered reaches the filter as an error, so the filter applies
// its own default. A prompt whose program has exited, or has closed the socket of its connection
// (its connect timed out, or it gave up), leaves the queue unanswered: nobody waits for it, and it
// must not stand before a live one.
class PromptQueue : public QObject {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY itemsChanged)

public:
    struct Item {
        tolva::UUID id;
        tolva::PromptRequest request;
        ExtensionClient::AnswerReply reply;
        std::optional<tolva::AutopilotDecision> suggestion;  // none when no autopilot was asked
    };

    // The default answer comes this long before the filter's deadline, and never sooner than
    // this after the prompt is shown.
    static constexpr double deadlineMargin = 0.5;
    // How often the programs of waiting prompts are looked for.
    static constexpr double programCheckPeriod = 1;

    // Without a process table no program is looked for; without the socket tables, only whether
    // it runs.
    PromptQueue(Scheduler& scheduler, std::unique_ptr<PromptPanel> panel,
                const tolva::platform::ProcessTable* processes = nullptr,
                const tolva::platform::OpenSockets* sockets = nullptr, QObject* parent = nullptr);
    ~PromptQueue() override;

    // The services it consults; held, not owned. Any may be absent.
    void setServices(RuleStore* rules, ConnectionStore* connections, Autopilot* autopilot);
    // The panel the head is shown on, once the views can be made; the queue starts with one that
    // shows nothing.
    void setPanel(std::unique_ptr<PromptPanel> panel);
    RuleStore* rules() const;
    ConnectionStore* connections() const;

    void enqueue(const tolva::PromptRequest& request, ExtensionClient::AnswerReply reply);
    // The user's answer to the head; nothing when no prompt waits.
    void answer(const tolva::PromptAnswer& answer);
    // The filter that asked is gone: every prompt leaves unanswered, as no answer can reach it.
    void dropAll();

    const std::vector<Item>& items() const { return items_; }
    int count() const { return static_cast<int>(items_.size()); }

Q_SIGNALS:
    void itemsChanged();

private:
    void append(Item item);
    void showHead();
    void advance();
    void expire(const tolva::UUID& headID);
    void checkPrograms();
    void dropPromptsNobodyWaitsFor();
    bool nobodyWaitsFor(const Item& item) const;
    Item takeHead();

    Scheduler& scheduler_;
    std::unique_ptr<PromptPanel> panel_;
    QPointer<RuleStore> rules_;
    ConnectionStore* connections_ = nullptr;
    Autopilot* autopilot_ = nullptr;
    const tolva::platform::ProcessTable* processes_;
    const tolva::platform::OpenSockets* sockets_;
    std::vector<Item> items_;
    ScheduledTask deadlineTask_;
    ScheduledTask programCheckTask_;
};

}  // namespace sentora
