#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <optional>
#include <vector>

#include "connections/HostSummary.h"
#include "knowledge/KnowledgeEntry.h"
#include "risk/RiskReport.h"
#include "scheduling/Scheduler.h"
#include "threats/ThreatAssessment.h"

namespace sentora {

class AIEngine;
class Autopilot;
class ConnectionStore;
class IntelService;
class Navigation;
class RuleStore;

// The investigation sheet of one app and destination: who connected where, the risk score and
// the signs behind it, what Vigila saw, the decision (one rule) and the technical details, and the
// assistant's summary of the evidence. It shows the destination the navigation names; the summary
// it opened with stays when the store lets it go. Every value is made from the services when
// read, so the sheet follows live traffic; risk reports come cached from the threat service.
class InvestigationSheetState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(sentora::IntelService* intel READ intel WRITE setIntel NOTIFY servicesChanged)
    Q_PROPERTY(sentora::ConnectionStore* connections READ connections WRITE setConnections NOTIFY servicesChanged)
    Q_PROPERTY(sentora::RuleStore* rules READ rules WRITE setRules NOTIFY servicesChanged)
    Q_PROPERTY(sentora::AIEngine* ai READ ai WRITE setAI NOTIFY servicesChanged)
    Q_PROPERTY(sentora::Autopilot* autopilot READ autopilot WRITE setAutopilot NOTIFY servicesChanged)
    Q_PROPERTY(sentora::Scheduler* scheduler READ scheduler WRITE setScheduler NOTIFY servicesChanged)
    Q_PROPERTY(sentora::Navigation* navigation READ navigation WRITE setNavigation NOTIFY servicesChanged)
    Q_MOC_INCLUDE("assistant/AIEngine.h")
    Q_MOC_INCLUDE("autopilot/Autopilot.h")
    Q_MOC_INCLUDE("connections/ConnectionStore.h")
    Q_MOC_INCLUDE("navigation/Navigation.h")
    Q_MOC_INCLUDE("rules/RuleStore.h")
    Q_MOC_INCLUDE("intel/IntelService.h")

    Q_PROPERTY(bool open READ isOpen NOTIFY hostChanged)
    // Header.
    Q_PROPERTY(QString title READ title NOTIFY hostChanged)
    Q_PROPERTY(QString city READ city NOTIFY hostChanged)
    Q_PROPERTY(QString country READ country NOTIFY hostChanged)
    Q_PROPERTY(QString company READ company NOTIFY hostChanged)
    // The destination's round badge: HostPicture's parts.
    Q_PROPERTY(QVariantMap picture READ picture NOTIFY hostChanged)
    Q_PROPERTY(QString pillText READ pillText NOTIFY judgedChanged)
    Q_PROPERTY(QString pillTint READ pillTint NOTIFY judgedChanged)
    // The risk card: score, look and the signs, {text, raises} each.
    Q_PROPERTY(int score READ score NOTIFY judgedChanged)
    Q_PROPERTY(QString riskSymbol READ riskSymbol NOTIFY judgedChanged)
    Q_PROPERTY(QString riskPalette READ riskPalette NOTIFY judgedChanged)
    Q_PROPERTY(QString riskTitle READ riskTitle NOTIFY judgedChanged)
    Q_PROPERTY(QString riskSubtitle READ riskSubtitle NOTIFY judgedChanged)
    Q_PROPERTY(QString barTint READ barTint NOTIFY judgedChanged)
    Q_PROPERTY(QVariantList factors READ factors NOTIFY judgedChanged)
    // What Vigila saw: {label, value} rows.
    Q_PROPERTY(QVariantList observations READ observations NOTIFY judgedChanged)
    // The decision.
    Q_PROPERTY(QString decisionSubtitle READ decisionSubtitle NOTIFY judgedChanged)
    Q_PROPERTY(bool blockIsPrimary READ blockIsPrimary NOTIFY judgedChanged)
    Q_PROPERTY(QString blockForAppTitle READ blockForAppTitle NOTIFY hostChanged)
    Q_PROPERTY(bool decided READ decided NOTIFY decisionChanged)
    Q_PROPERTY(QString doneText READ doneText NOTIFY decisionChanged)
    Q_PROPERTY(bool doneAllowed READ doneAllowed NOTIFY decisionChanged)
    Q_PROPERTY(QString decisionError READ decisionError NOTIFY decisionChanged)
    // The details.
    Q_PROPERTY(bool showDetails READ showDetails WRITE setShowDetails NOTIFY detailsShownChanged)
    Q_PROPERTY(QVariantList networkRows READ networkRows NOTIFY judgedChanged)
    Q_PROPERTY(QVariantList connectionRows READ connectionRows NOTIFY judgedChanged)
    Q_PROPERTY(QVariantList inspectionRows READ inspectionRows NOTIFY judgedChanged)
    Q_PROPERTY(QVariantList frameworkLinks READ frameworkLinks NOTIFY judgedChanged)
    Q_PROPERTY(QVariantList feedRows READ feedRows NOTIFY judgedChanged)
    Q_PROPERTY(bool threatDataOn READ threatDataOn NOTIFY judgedChanged)
    Q_PROPERTY(QVariantList lookUpLinks READ lookUpLinks NOTIFY hostChanged)
    // The assistant's summary: shown only while the engine is ready.
    Q_PROPERTY(bool summaryShown READ summaryShown NOTIFY summaryChanged)
    Q_PROPERTY(QString summary READ summary NOTIFY summaryChanged)
    Q_PROPERTY(QVariantList summaryFacts READ summaryFacts NOTIFY summaryChanged)
    Q_PROPERTY(bool summarising READ summarising NOTIFY summaryChanged)
    Q_PROPERTY(QString summaryButton READ summaryButton NOTIFY summaryChanged)
    // The waves beside the button while it thinks take the security level's colours.
    Q_PROPERTY(QString level READ level NOTIFY modeChanged)
    Q_PROPERTY(bool killSwitch READ killSwitch NOTIFY modeChanged)

public:
    // The sheet closes itself this long after a decision.
    static constexpr double closeDelay = 1.4;
    // From this score the sheet advises blocking; the card's looks change at 30 and 60.
    static constexpr int advisesBlockingFrom = 40;

    explicit InvestigationSheetState(QObject* parent = nullptr) : QObject(parent) {}

    IntelService* intel() const;
    ConnectionStore* connections() const;
    RuleStore* rules() const;
    AIEngine* ai() const;
    Autopilot* autopilot() const;
    Scheduler* scheduler() const;
    Navigation* navigation() const;
    void setIntel(IntelService* intel);
    void setConnections(ConnectionStore* connections);
    void setRules(RuleStore* rules);
    void setAI(AIEngine* ai);
    void setAutopilot(Autopilot* autopilot);
    void setScheduler(Scheduler* scheduler);
    void setNavigation(Navigation* navigation);

    // The destination, as the store has it now, else as the sheet opened with it.
    const std::optional<HostSummary>& opened() const { return opened_; }
    bool isOpen() const { return opened_.has_value(); }
    QString title() const;
    QString city() const;
    QString country() const;
    QString company() const;
    QVariantMap picture() const;
    QString pillText() const;
    QString pillTint() const;
    int score() const;
    QString riskSymbol() const;
    QString riskPalette() const;
    QString riskTitle() const;
    QString riskSubtitle() const;
    QString barTint() const;
    QVariantList factors() const;
    QVariantList observations() const;
    QString decisionSubtitle() const;
    bool blockIsPrimary() const { return score() >= advisesBlockingFrom; }
    QString blockForAppTitle() const;
    bool decided() const { return done_.has_value(); }
    QString doneText() const { return done_ ? done_->first : QString(); }
    bool doneAllowed() const { return done_ && done_->second; }
    QString decisionError() const { return decisionError_; }
    bool showDetails() const { return showDetails_; }
    void setShowDetails(bool shown);
    QVariantList networkRows() const;
    QVariantList connectionRows() const;
    QVariantList inspectionRows() const;
    QVariantList frameworkLinks() const;
    QVariantList feedRows() const;
    bool threatDataOn() const;
    QVariantList lookUpLinks() const;
    bool summaryShown() const;
    QString summary() const { return summary_; }
    QVariantList summaryFacts() const;
    bool summarising() const { return summarising_; }
    QString summaryButton() const;
    QString level() const;
    bool killSwitch() const;

    // Stores the choice's rule; the sheet closes 1.4 s later. A rule that could not be stored is
    // said so, and the sheet stays.
    // `choice` is "blockEverywhere", "blockForApp" or "trust".
    Q_INVOKABLE void decide(const QString& choice);
    // Asks the assistant to explain the evidence.
    Q_INVOKABLE void summarise();
    Q_INVOKABLE void close();

Q_SIGNALS:
    void servicesChanged();
    void hostChanged();
    void judgedChanged();
    void decisionChanged();
    void detailsShownChanged();
    void summaryChanged();
    void modeChanged();

private:
    // The live row, else the opened copy; null when closed.
    const HostSummary* host() const;
    void follow();
    void reopen();
    tolva::RiskReport report() const;
    tolva::ThreatAssessment assessment() const;

    QPointer<IntelService> intel_;
    QPointer<ConnectionStore> connections_;
    QPointer<RuleStore> rules_;
    QPointer<AIEngine> ai_;
    QPointer<Autopilot> autopilot_;
    QPointer<Scheduler> scheduler_;
    QPointer<Navigation> navigation_;
    bool following_ = false;

    std::optional<HostSummary> opened_;
    std::optional<std::pair<QString, bool>> done_;
    QString decisionError_;
    bool showDetails_ = false;
    QString summary_;
    std::vector<tolva::KnowledgeEntry> summaryFacts_;
    bool summarising_ = false;
    // Moves with every opening, so that an answer for an earlier sheet goes nowhere.
    std::uint64_t opening_ = 0;
    ScheduledTask closing_;
};

}  // namespace sentora
