#pragma once

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <optional>
#include <string>
#include <vector>

#include "guards/CaptureRowTexts.h"
#include "guards/DesktopPrograms.h"
#include "locale/Locale.h"

namespace sentora {

class CaptureWatch;
class RuleStore;
class Scheduler;

// What the camera and microphone log shows: the live sessions, then the ended ones, each row's
// texts and its remedies. A remedy's outcome comes back through `outcome`, for the row that
// started it; an empty text means there is nothing to say.
class CaptureLogState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(sentora::CaptureWatch* capture READ capture WRITE setCapture NOTIFY servicesChanged)
    Q_PROPERTY(sentora::RuleStore* rules READ rules WRITE setRules NOTIFY servicesChanged)
    Q_PROPERTY(sentora::Scheduler* scheduler READ scheduler WRITE setScheduler NOTIFY servicesChanged)
    Q_MOC_INCLUDE("guards/CaptureWatch.h")
    Q_MOC_INCLUDE("rules/RuleStore.h")
    Q_MOC_INCLUDE("scheduling/Scheduler.h")

    // Maps of a row's texts: id, device ("camera", "microphone"), live, hasUser, headline,
    // detail, destinations, menuHelp, revokeItem, quitItem.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY rowsChanged)
    Q_PROPERTY(bool hasHistory READ hasHistory NOTIFY rowsChanged)
    // Whether the desktop has privacy settings this computer can open.
    Q_PROPERTY(bool canOpenPrivacySettings READ canOpenPrivacySettings CONSTANT)
    // Whether a session is live, and the camera chip's colour for it.
    Q_PROPERTY(bool live READ live NOTIFY rowsChanged)
    Q_PROPERTY(QColor color READ color NOTIFY rowsChanged)

public:
    explicit CaptureLogState(QObject* parent = nullptr);

    CaptureWatch* capture() const;
    void setCapture(CaptureWatch* capture);
    RuleStore* rules() const;
    void setRules(RuleStore* rules);
    Scheduler* scheduler() const;
    void setScheduler(Scheduler* scheduler);
    // For tests: how programs are found and started, and the locale and zone of the texts.
    void setDesktop(DesktopPrograms::Find find, DesktopPrograms::Launch launch);
    void setFormat(tolva::Locale locale, std::string timeZone);

    QVariantList rows() const;
    bool hasHistory() const;
    bool live() const;
    QColor color() const;
    bool canOpenPrivacySettings() const;

    // The confirmation of a remedy ("revoke", "quit", "block"): title, message, button.
    Q_INVOKABLE QVariantMap confirmation(const QString& sessionID, const QString& action) const;
    // Carries a remedy out; its outcome arrives through `outcome`.
    Q_INVOKABLE void perform(const QString& sessionID, const QString& action);
    Q_INVOKABLE void openPrivacySettings(const QString& sessionID);
    Q_INVOKABLE void clearHistory();

Q_SIGNALS:
    void servicesChanged();
    void rowsChanged();
    void outcome(const QString& sessionID, const QString& text);

private:
    std::optional<tolva::CaptureSession> session(const QString& id) const;
    QVariantMap row(const tolva::CaptureSession& session, tolva::Date now) const;
    std::string block(const tolva::CaptureSession& session);

    QPointer<CaptureWatch> capture_;
    QPointer<RuleStore> rules_;
    QPointer<Scheduler> scheduler_;
    DesktopPrograms::Find find_;
    DesktopPrograms::Launch launch_;
    tolva::Locale locale_;
    std::string timeZone_;
};

// The action of its name in the log's QML; none for another.
std::optional<CaptureStopAction> captureStopAction(const QString& name);

}  // namespace sentora
