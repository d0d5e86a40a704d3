#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <set>

#include "assistant/AIEngine.h"
#include "scheduling/Scheduler.h"

namespace sentora {

// The local model server's set-up guide: its three steps (install or update, start, download the
// model), which one is current, their texts, and the checks of the server while it is on screen
// (at once, then every 5 s until the engine is ready; none while the model downloads).
class ModelSetupGuide : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(sentora::AIEngine* engine READ engine WRITE setEngine NOTIFY engineChanged)
    Q_PROPERTY(sentora::Scheduler* scheduler READ scheduler WRITE setScheduler NOTIFY schedulerChanged)
    // The card is on screen: it watches the server.
    Q_PROPERTY(bool active READ active WRITE setActive NOTIFY activeChanged)
    Q_PROPERTY(int currentStep READ currentStep NOTIFY changed)
    Q_PROPERTY(sentora::ModelSetupGuide::StepState installState READ installState NOTIFY changed)
    Q_PROPERTY(sentora::ModelSetupGuide::StepState startState READ startState NOTIFY changed)
    Q_PROPERTY(sentora::ModelSetupGuide::StepState modelState READ modelState NOTIFY changed)
    Q_PROPERTY(QString installTitle READ installTitle NOTIFY changed)
    Q_PROPERTY(QString installText READ installText NOTIFY changed)
    Q_PROPERTY(QString modelText READ modelText CONSTANT)
    Q_PROPERTY(bool pulling READ pulling NOTIFY changed)
    Q_PROPERTY(double downloadFraction READ downloadFraction NOTIFY changed)
    Q_PROPERTY(QString downloadLabel READ downloadLabel NOTIFY changed)
    Q_PROPERTY(QString downloadError READ downloadError NOTIFY changed)
    Q_PROPERTY(QString installCommand READ installCommand CONSTANT)
    Q_PROPERTY(QString pullCommand READ pullCommand CONSTANT)
    Q_PROPERTY(QUrl downloadPage READ downloadPage CONSTANT)
    Q_PROPERTY(bool installCopied READ installCopied NOTIFY changed)
    Q_PROPERTY(bool pullCopied READ pullCopied NOTIFY changed)

public:
    // What a step row shows.
    enum class StepState { Done, Current, ToCome };
    Q_ENUM(StepState)

    // Seconds between two checks, and after "Start Ollama" before the check it asks for.
    static constexpr double checkPeriod = 5;
    static constexpr double startCheckDelay = 3;

    explicit ModelSetupGuide(QObject* parent = nullptr);

    AIEngine* engine() const { return engine_; }
    void setEngine(AIEngine* engine);
    Scheduler* scheduler() const { return scheduler_; }
    void setScheduler(Scheduler* scheduler);
    bool active() const { return active_; }
    void setActive(bool active);

    // 0 install, 1 start, 2 the model: from the server's readiness at the last check.
    int currentStep() const;
    // The row of step `number` (1, 2 or 3).
    StepState stepState(int number) const;
    StepState installState() const { return stepState(1); }
    StepState startState() const { return stepState(2); }
    StepState modelState() const { return stepState(3); }
    QString installTitle() const;
    QString installText() const;
    QString modelText() const;
    bool pulling() const;
    double downloadFraction() const;
    QString downloadLabel() const;
    QString downloadError() const;
    QString installCommand() const;
    QString pullCommand() const;
    QUrl downloadPage() const;
    bool installCopied() const { return copied_.contains(installCommand()); }
    bool pullCopied() const { return copied_.contains(pullCommand()); }

    // Puts the command on the clipboard; its button says "Copied" from then on.
    Q_INVOKABLE void copy(const QString& command);
    // Starts the installed server, then checks it a little later.
    Q_INVOKABLE void startServer();
    // Lets the server fetch the model and downloads it.
    Q_INVOKABLE void downloadModel();
    Q_INVOKABLE void checkAgain();

Q_SIGNALS:
    void engineChanged();
    void schedulerChanged();
    void activeChanged();
    void changed();

private:
    void restartWatch();
    void watch();

    QPointer<AIEngine> engine_;
    QPointer<Scheduler> scheduler_;
    bool active_ = false;
    std::set<QString> copied_;
    ScheduledTask nextCheck_;
    QMetaObject::Connection engineConnections_[4];
};

}  // namespace sentora
