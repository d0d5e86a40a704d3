#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <map>
#include <vector>

class QQmlEngine;
class QQuickWindow;

namespace sentora {

// Opens the application's windows by identifier, one of each: asking for a window that is open
// brings it to the front instead of making a second.
class WindowRouter : public QObject {
    Q_OBJECT

public:
    explicit WindowRouter(QQmlEngine& engine, QObject* parent = nullptr);
    // Deletes the windows it made, even those waiting for their deferred deletion: they belong to
    // the engine, which must outlive them.
    ~WindowRouter() override;

    // Given to every window as it is made: the model, the commands.
    void setInitialProperties(QVariantMap properties) { properties_ = std::move(properties); }

    // The QML file of each window, by identifier, as its module and type ("Shell/MainWindow");
    // empty for an unknown one.
    static QString windowType(const QString& id);

    Q_INVOKABLE void open(const QString& id);
    // The window open under `id`, or null.
    QQuickWindow* window(const QString& id) const;

Q_SIGNALS:
    void windowOpened(const QString& id);

private:
    // Gives back what a closed window left in the engine and the heap.
    void releaseWhatWasLeft();
    void openAfterFirstFrame(QQuickWindow& first, QStringList ids);

    QQmlEngine& engine_;
    QVariantMap properties_;
    // The windows open under each name; a closed one leaves its name at once.
    std::map<QString, QPointer<QQuickWindow>> windows_;
    // Every window made and not yet deleted, open or closed: the router deletes them as it goes.
    std::vector<QPointer<QQuickWindow>> made_;
    // Windows asked for while one is being made, opened after its first frame.
    bool making_ = false;
    QStringList held_;
};

}  // namespace sentora
