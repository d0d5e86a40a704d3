#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QString>
#include <optional>
#include <string>

#include "foundation/Date.h"
#include "settings/AppUpdater.h"
#include "shell/AppModel.h"

namespace sentora {

// What the About window's update section shows for the update checker's status: the release on
// offer with its download button, or the status strip with its own check button.
struct AboutUpdateLook {
    bool releaseShown = false;
    std::string headline;
    std::string notes;  // empty: no line at all
    bool showsStatusButton = true;
    std::string statusLine;
    bool checking = false;

    friend bool operator==(const AboutUpdateLook&, const AboutUpdateLook&) = default;
};

AboutUpdateLook aboutUpdateLook(const UpdateStatus& status, const std::optional<tolva::Date>& lastCheck);

// The About window's update section: it follows the update checker's status while it exists.
class AboutUpdate : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(sentora::AppModel* model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(bool releaseShown READ releaseShown NOTIFY lookChanged)
    Q_PROPERTY(QString headline READ headline NOTIFY lookChanged)
    Q_PROPERTY(QString notes READ notes NOTIFY lookChanged)
    Q_PROPERTY(bool showsStatusButton READ showsStatusButton NOTIFY lookChanged)
    Q_PROPERTY(QString statusLine READ statusLine NOTIFY lookChanged)
    Q_PROPERTY(bool checking READ checking NOTIFY lookChanged)

public:
    explicit AboutUpdate(QObject* parent = nullptr) : QObject(parent) {}

    AppModel* model() const { return model_; }
    void setModel(AppModel* model);
    const AboutUpdateLook& look() const { return look_; }
    bool releaseShown() const { return look_.releaseShown; }
    QString headline() const { return QString::fromStdString(look_.headline); }
    QString notes() const { return QString::fromStdString(look_.notes); }
    bool showsStatusButton() const { return look_.showsStatusButton; }
    QString statusLine() const { return QString::fromStdString(look_.statusLine); }
    bool checking() const { return look_.checking; }

    // Downloads the release on offer; nothing when none is.
    Q_INVOKABLE void download();
    Q_INVOKABLE void check();

Q_SIGNALS:
    void modelChanged();
    void lookChanged();

private:
    void refresh();

    QPointer<AppModel> model_;
    AboutUpdateLook look_;
};

}  // namespace sentora
