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
    // Whether the desktop's tray shows the application's item; without it the main window's
    // menu opens the control centre.
    Q_PROPERTY(bool trayShown READ trayShown NOTIFY trayShownChanged)

public:
    AppCommands(AppModel& model, WindowRouter& windows, QObject* parent = nullptr);
    ~AppCommands() override;

    // Opens the about window.
    Q_INVOKABLE void about();
    // Opens the about window, where the outcome shows, and checks for an update.
    Q_INVOKABLE void checkForUpdates();
    Q_INVOKABLE void openWindow(const QString& id);
    // The Help and Go menus: each opens the main window first (or brings it forward), then asks it
    // for the topic's control, or the page alone. Unknown ids and pages do nothing.
    Q_INVOKABLE void showMeWhere(const QString& topicID);
    Q_INVOKABLE void goTo(int page);
    // The documentation site's home page, in the browser.
    Q_INVOKABLE void openDocs();
    // Opens the control centre at the pointer.
    Q_INVOKABLE void openControlCenter();
    // A menu of the main window's menu bar opened or closed: updates wait while it is open.
    Q_INVOKABLE void windowMenuOpened(QObject* menu);
    Q_INVOKABLE void windowMenuClosed(QObject* menu);
    // Asks the application to end (`quitRequested`): the prompts still waiting go unanswered, so
    // the filter applies its own default to them, and the link closes.
    Q_INVOKABLE void quit();
    // Disabled while a check runs.
    bool checkForUpdatesEnabled() const;
    QString versionText() const;
    bool trayShown() const { return trayShown_; }
    void setTrayShown(bool shown);

Q_SIGNALS:
    void checkForUpdatesEnabledChanged();
    void trayShownChanged();
    void quitRequested();

private:
    AppModel& model_;
    WindowRouter& windows_;
    bool trayShown_ = false;
};

}  // namespace sentora
