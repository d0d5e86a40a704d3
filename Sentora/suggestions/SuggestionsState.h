#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <memory>
#include <optional>
#include <unordered_set>
#include <vector>

#include "connections/HostKey.h"
#include "connections/HostSummary.h"
#include "rules/RemoteMatcher.h"
#include "suggestions/SuggestionRows.h"
#include "suggestions/SwipeReview.h"

namespace sentora {

class AgentWatch;
class Autopilot;
class ConnectionStore;
class IntelService;
class RuleStore;
class Scheduler;
class SuggestionAnswers;

// What the Suggestions page shows and what its controls do: the destinations no rule decided
// (one card each, with its answers), what the autopilot learned and decided, the AI agents and
// their flags, and the quick review. Values are read from the services when asked; each group
// has a change signal wired to every input of the group. The open cards and the running review
// are the page's own state: they start empty with each page.
class SuggestionsState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(sentora::ConnectionStore* connections READ connections WRITE setConnections NOTIFY servicesChanged)
    Q_PROPERTY(sentora::RuleStore* rules READ rules WRITE setRules NOTIFY servicesChanged)
    Q_PROPERTY(sentora::IntelService* intel READ intel WRITE setIntel NOTIFY servicesChanged)
    Q_PROPERTY(sentora::Autopilot* autopilot READ autopilot WRITE setAutopilot NOTIFY servicesChanged)
    Q_PROPERTY(sentora::AgentWatch* agentWatch READ agentWatch WRITE setAgentWatch NOTIFY servicesChanged)
    Q_PROPERTY(sentora::Scheduler* scheduler READ scheduler WRITE setScheduler NOTIFY servicesChanged)
    Q_MOC_INCLUDE("autopilot/AgentWatch.h")
    Q_MOC_INCLUDE("autopilot/Autopilot.h")
    Q_MOC_INCLUDE("connections/ConnectionStore.h")
    Q_MOC_INCLUDE("rules/RuleStore.h")
    Q_MOC_INCLUDE("scheduling/Scheduler.h")
    Q_MOC_INCLUDE("intel/IntelService.h")
    // The review's cards advance without flying out.
    Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY reduceMotionChanged)

    // The header: its sentence, its chips (empty when not shown), the quick review's button.
    Q_PROPERTY(QString headerSentence READ headerSentence NOTIFY headerChanged)
    Q_PROPERTY(QString reviewChip READ reviewChip NOTIFY headerChanged)
    Q_PROPERTY(QString flagChip READ flagChip NOTIFY headerChanged)
    Q_PROPERTY(bool quickReviewOffered READ quickReviewOffered NOTIFY headerChanged)
    Q_PROPERTY(bool pilotOn READ pilotOn NOTIFY headerChanged)
    // What the autopilot learned: shown while it remembers a decision; habits as maps of title,
    // detail and blocks.
    Q_PROPERTY(bool learnedShown READ learnedShown NOTIFY learnedChanged)
    Q_PROPERTY(QString learnedSubtitle READ learnedSubtitle NOTIFY learnedChanged)
    Q_PROPERTY(QVariantList habits READ habits NOTIFY learnedChanged)
    // The autopilot's decisions, newest first, as maps of blocked, title, detail and appPath.
    Q_PROPERTY(QVariantList decisions READ decisions NOTIFY decisionsChanged)
    // The AI agents (maps of name, art, state and ready) and their newest flags (maps of symbol,
    // danger, text, status and the two buttons).
    Q_PROPERTY(bool agentsShown READ agentsShown NOTIFY agentsChanged)
    Q_PROPERTY(QVariantList agents READ agents NOTIFY agentsChanged)
    Q_PROPERTY(QVariantList flags READ flags NOTIFY agentsChanged)
    Q_PROPERTY(bool agentMode READ agentMode NOTIFY agentsChanged)
    // Why the last answer, automatic rule or block could not be kept; empty when all went well.
    Q_PROPERTY(QString status READ status NOTIFY statusChanged)
    // The suggestions' cards.
    Q_PROPERTY(QObject* cards READ cards CONSTANT)
    Q_PROPERTY(int suggestionCount READ suggestionCount NOTIFY cardsChanged)
    // The running quick review and its cards (maps of appName, appPath, destination, country,
    // title, body, symbol, suggestsBlock and time); none while no review runs.
    Q_PROPERTY(sentora::SwipeReview* review READ review NOTIFY reviewChanged)
    Q_PROPERTY(QVariantList reviewCards READ reviewCards NOTIFY reviewChanged)

public:
    explicit SuggestionsState(QObject* parent = nullptr);
    ~SuggestionsState() override;

    ConnectionStore* connections() const;
    RuleStore* rules() const;
    IntelService* intel() const;
    Autopilot* autopilot() const;
    AgentWatch* agentWatch() const;
    Scheduler* scheduler() const;
    // Each set once; the page follows them once all are given.
    void setConnections(ConnectionStore* connections);
    void setRules(RuleStore* rules);
    void setIntel(IntelService* intel);
    void setAutopilot(Autopilot* autopilot);
    void setAgentWatch(AgentWatch* agentWatch);
    void setScheduler(Scheduler* scheduler);
    bool reduceMotion() const { return reduceMotion_; }
    void setReduceMotion(bool on);

    QString headerSentence() const;
    QString reviewChip() const;
    QString flagChip() const;
    bool quickReviewOffered() const;
    bool pilotOn() const;
    bool learnedShown() const;
    QString learnedSubtitle() const;
    QVariantList habits() const;
    QVariantList decisions() const;
    bool agentsShown() const;
    QVariantList agents() const;
    QVariantList flags() const;
    bool agentMode() const;
    QString status() const;
    QObject* cards() { return &cards_; }
    int suggestionCount() const { return static_cast<int>(cards_.rows().size()); }
    SwipeReview* review() const { return review_.get(); }
    QVariantList reviewCards() const { return reviewCards_; }

    // ---- A suggestion's card, by its row ----
    Q_INVOKABLE void primary(int row);
    Q_INVOKABLE void secondary(int row);
    Q_INVOKABLE void toggleDetails(int row);
    // An answer from the card's menus; `scope` is "server", "site" or "app".
    Q_INVOKABLE void answer(int row, bool block, const QString& scope);

    // ---- The autopilot ----
    // Takes back the automatic decision in row `entry` of `decisions`.
    Q_INVOKABLE void undo(int entry);
    // Forgets what the autopilot learned; the rules stay.
    Q_INVOKABLE void forget();

    // ---- The agents' flags, by their row in `flags` ----
    Q_INVOKABLE void approveFlag(int flag);
    Q_INVOKABLE void blockFlag(int flag);

    // ---- The quick review ----
    // Starts a review of every suggestion, newest first.
    Q_INVOKABLE void startQuickReview();
    Q_INVOKABLE void closeReview();

Q_SIGNALS:
    void servicesChanged();
    void reduceMotionChanged();
    void headerChanged();
    void learnedChanged();
    void decisionsChanged();
    void agentsChanged();
    void statusChanged();
    void cardsChanged();
    void reviewChanged();

private:
    template <class Service>
    void give(QPointer<Service>& slot, Service* service);
    bool ready() const;
    void follow();
    void readHosts();
    QVariantMap card(const SuggestionRows::Row& row) const;
    std::optional<HostSummary> summaryAt(int row) const;
    void accept(const HostSummary& summary, bool block, const tolva::RemoteMatcher& scope);

    QPointer<ConnectionStore> connections_;
    QPointer<RuleStore> rules_;
    QPointer<IntelService> intel_;
    QPointer<Autopilot> autopilot_;
    QPointer<AgentWatch> agentWatch_;
    QPointer<Scheduler> scheduler_;
    bool reduceMotion_ = false;
    std::unique_ptr<SuggestionAnswers> answers_;
    SuggestionRows cards_;
    std::unordered_set<HostKey> expanded_;
    std::unique_ptr<SwipeReview> review_;
    std::vector<HostSummary> reviewed_;
    QVariantList reviewCards_;
};

}  // namespace sentora
