#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "scheduling/Scheduler.h"
#include "setup/SetupSteps.h"

namespace sentora {

class Firewall;
class RuleStore;
class SetupHost;

// The guided set-up's decisions: which card is open, what each card shows, the progress, and the
// loop that watches the machine while the guide is on screen and opens the next step by itself.
// The same guide is the welcome window's content and, `embedded`, the main window's Setup page.
class GuidedSetup : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The services the guide works with when QML makes it.
    Q_PROPERTY(sentora::Firewall* firewall READ firewall WRITE setFirewall NOTIFY servicesChanged)
    Q_PROPERTY(sentora::RuleStore* rules READ rules WRITE setRules NOTIFY servicesChanged)
    Q_PROPERTY(sentora::Scheduler* scheduler READ scheduler WRITE setScheduler NOTIFY servicesChanged)
    Q_MOC_INCLUDE("firewall/Firewall.h")
    Q_MOC_INCLUDE("rules/RuleStore.h")
    Q_PROPERTY(bool embedded READ embedded WRITE setEmbedded NOTIFY changed)
    Q_PROPERTY(bool snapshot READ snapshot WRITE setSnapshot NOTIFY changed)
    Q_PROPERTY(bool showWelcome READ showWelcome NOTIFY changed)
    Q_PROPERTY(int expandedStep READ expandedStep NOTIFY changed)
    Q_PROPERTY(int locationState READ locationState NOTIFY changed)
    Q_PROPERTY(int extensionState READ extensionState NOTIFY changed)
    Q_PROPERTY(int filterState READ filterState NOTIFY changed)
    Q_PROPERTY(QString locationSentence READ locationSentence NOTIFY changed)
    Q_PROPERTY(QString extensionSentence READ extensionSentence NOTIFY changed)
    Q_PROPERTY(QString filterSentence READ filterSentence NOTIFY changed)
    Q_PROPERTY(QString extensionFailure READ extensionFailure NOTIFY changed)
    Q_PROPERTY(QString filterFailure READ filterFailure NOTIFY changed)
    Q_PROPERTY(QString programFolder READ programFolder NOTIFY changed)
    Q_PROPERTY(bool turnOnEnabled READ turnOnEnabled NOTIFY changed)
    Q_PROPERTY(bool complete READ complete NOTIFY changed)
    Q_PROPERTY(double progressFraction READ progressFraction NOTIFY changed)
    Q_PROPERTY(QString progressTitle READ progressTitle NOTIFY changed)
    Q_PROPERTY(QString progressDetail READ progressDetail NOTIFY changed)
    Q_PROPERTY(bool showGoodToKnow READ showGoodToKnow NOTIFY changed)
    Q_PROPERTY(bool showFooter READ showFooter NOTIFY changed)
    Q_PROPERTY(QString finishLabel READ finishLabel NOTIFY changed)

public:
    // The values QML sees for steps and card states.
    enum Step { Location, ExtensionStep, Filter };
    Q_ENUM(Step)
    enum CardState { Done, ToDo, Waiting, Failed };
    Q_ENUM(CardState)

    // The pause between two looks at the machine, and the wait before the next step opens.
    static constexpr double checkInterval = 1.5;
    static constexpr double advanceDelay = 1.0;

    // For QML: works once the firewall, the rule store and the scheduler are set.
    explicit GuidedSetup(QObject* parent = nullptr);
    GuidedSetup(SetupHost& host, Scheduler& scheduler, bool embedded, QObject* parent = nullptr);
    ~GuidedSetup() override;

    Firewall* firewall() const { return firewall_; }
    RuleStore* rules() const { return rules_; }
    Scheduler* scheduler() const { return scheduler_; }
    // Each takes the first service it is given.
    void setFirewall(Firewall* firewall);
    void setRules(RuleStore* rules);
    void setScheduler(Scheduler* scheduler);
    bool embedded() const { return embedded_; }
    void setEmbedded(bool embedded);
    // A still picture: the guide opens its first card but never looks at the machine.
    bool snapshot() const { return snapshot_; }
    void setSnapshot(bool snapshot);

    bool showWelcome() const { return showWelcome_ && !embedded_; }
    std::optional<SetupStep> expanded() const { return expanded_; }
    int expandedStep() const { return expanded_ ? static_cast<int>(*expanded_) : -1; }
    bool userPicked() const { return userPicked_; }

    SetupStepState state(SetupStep step) const;
    int locationState() const { return static_cast<int>(state(SetupStep::location)); }
    int extensionState() const { return static_cast<int>(state(SetupStep::extensionStep)); }
    int filterState() const { return static_cast<int>(state(SetupStep::filter)); }
    QString locationSentence() const;
    QString extensionSentence() const;
    QString filterSentence() const;
    QString extensionFailure() const;
    QString filterFailure() const;
    QString programFolder() const;
    // "Turn On" waits for the filter service.
    bool turnOnEnabled() const;

    tolva::SetupProgress progress() const;
    bool complete() const { return progress().isComplete(); }
    double progressFraction() const { return progress().fraction(); }
    QString progressTitle() const;
    QString progressDetail() const;
    bool showGoodToKnow() const { return complete() || !embedded_; }
    bool showFooter() const;
    QString finishLabel() const;

    // ---- What the view reports ----
    // The guide came on screen: drops the welcome panel when it is not wanted, then looks at the
    // machine now and every checkInterval until it goes.
    Q_INVOKABLE void appeared();
    Q_INVOKABLE void disappeared();
    // Whether the guide looks at the machine: between appeared() and disappeared().
    bool watching() const { return loop_.isPending(); }
    // The card of `step` was opened or closed by hand.
    Q_INVOKABLE void setShowHow(int step, bool open);

    // ---- The user's actions ----
    Q_INVOKABLE void getStarted();
    Q_INVOKABLE void startFilterService();
    Q_INVOKABLE void turnOn();
    // Records that the guide is done; the welcome window then asks to be closed.
    Q_INVOKABLE void finish();

    // Chooses the open card and, when its step is done, schedules the move to the next one.
    void updateStep();

Q_SIGNALS:
    void servicesChanged();
    void changed();
    // The welcome window should close.
    void dismissRequested();

private:
    SetupInputs inputs() const;
    void attach(SetupHost& host, Scheduler& scheduler);
    // Makes the host once the firewall, the store and the scheduler are all given.
    void attachServices();
    void pass();
    void advance();
    void setExpanded(std::optional<SetupStep> step);

    // The application's, which outlive every view.
    Firewall* firewall_ = nullptr;
    RuleStore* rules_ = nullptr;
    std::unique_ptr<SetupHost> ownedHost_;
    SetupHost* host_ = nullptr;
    Scheduler* scheduler_ = nullptr;
    bool embedded_ = false;
    bool snapshot_ = false;
    bool showWelcome_ = true;
    std::optional<SetupStep> expanded_;
    bool userPicked_ = false;
    ScheduledTask loop_;
    std::vector<ScheduledTask> advances_;
};

}  // namespace sentora
