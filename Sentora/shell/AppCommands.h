#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

namespace sentora {

class AppModel;
class WindowRouter;

// The application's commands, shared by the tray menu and the main window's menu.
class AppCommands : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The application makes its commands.")
    Q_PROPERTY(bool checkForUpdatesEnabled READ checkForUpdatesEnabled NOTIFY checkForUpdatesEnabledChanged)
    Q_PROPERTY(QString versionText READ versionText CONSTANT)

public:
    AppCommands(AppModel& model, WindowRouter& windows, QObject* parent = nullptr);
    ~AppCommands() override;

    // Opens the about window.
    Q_INVOKABLE void about();
    // Opens the about window, where the outcome shows, and checks for an update.
    Q_INVOKABLE void checkForUpdates();
    Q_INVOKABLE void openWindow(const QString& id);
    // Disabled while a check runs.
    bool checkForUpdatesEnabled() const;
    QString versionText() const;

Q_SIGNALS:
    void checkForUpdatesEnabledChanged();

private:
    AppModel& model_;
    WindowRouter& windows_;
};

}  // namespace sentora
