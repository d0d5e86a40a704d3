#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <string>
#include <vector>

#include "scheduling/Scheduler.h"

namespace sentora {

class HelpIndex;
class Navigation;

// What the help window shows and what its cards do. The search field's text is asked of the
// help index once typing has paused for 120 ms, and an answer that comes back after the text
// has changed again is dropped. An empty field (spaces count as empty) lists every topic in
// its five sections; a text with no answer says that nothing was found.
class HelpCenterState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(sentora::HelpIndex* help READ help WRITE setHelp NOTIFY servicesChanged)
    Q_PROPERTY(sentora::Navigation* navigation READ navigation WRITE setNavigation NOTIFY servicesChanged)
    Q_PROPERTY(sentora::Scheduler* scheduler READ scheduler WRITE setScheduler NOTIFY servicesChanged)
    Q_MOC_INCLUDE("navigation/Navigation.h")
    Q_MOC_INCLUDE("settings/HelpIndex.h")

    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(bool clearShown READ clearShown NOTIFY queryChanged)
    // "browse", "results" or "nothing".
    Q_PROPERTY(QString view READ view NOTIFY shownChanged)
    // The topics of the last answer to the current text, best first (maps of HelpTopicView).
    Q_PROPERTY(QVariantList results READ results NOTIFY shownChanged)
    // Maps of title and topics, in section order.
    Q_PROPERTY(QVariantList sections READ sections CONSTANT)
    Q_PROPERTY(QString nothingFound READ nothingFound NOTIFY queryChanged)
    Q_PROPERTY(QString docsHome READ docsHome CONSTANT)

public:
    // The pause in typing after which the text is searched.
    static constexpr double searchDelay = 0.12;

    explicit HelpCenterState(QObject* parent = nullptr) : QObject(parent) {}
    ~HelpCenterState() override;

    HelpIndex* help() const { return help_; }
    Navigation* navigation() const { return navigation_; }
    Scheduler* scheduler() const { return scheduler_; }
    // Each set once.
    void setHelp(HelpIndex* help);
    void setNavigation(Navigation* navigation);
    void setScheduler(Scheduler* scheduler);

    QString query() const { return query_; }
    void setQuery(const QString& query);
    bool clearShown() const { return !query_.isEmpty(); }
    QString view() const;
    QVariantList results() const;
    QVariantList sections() const;
    QString nothingFound() const;
    QString docsHome() const;

    // The window came on screen: the first search runs for the text as it is.
    Q_INVOKABLE void appear();
    Q_INVOKABLE void clear() { setQuery({}); }
    // Searches the text at once, without waiting for a pause (a still picture's search).
    Q_INVOKABLE void searchNow();
    // Return in the field: the first result's destination, when there is one.
    Q_INVOKABLE void submit();
    // "Show me" and "Open Settings": a page topic asks for the main window, then points at its
    // control; a settings topic asks for the Settings window; the others do nothing.
    Q_INVOKABLE void show(const QString& topicID);
    // "Learn more": the topic's documentation page, when it has one.
    Q_INVOKABLE void learn(const QString& topicID);

Q_SIGNALS:
    void servicesChanged();
    void queryChanged();
    void shownChanged();
    void mainWindowRequested();
    void settingsRequested();
    void urlRequested(const QString& url);

private:
    void scheduleSearch();
    void ask();

    HelpIndex* help_ = nullptr;
    Navigation* navigation_ = nullptr;
    Scheduler* scheduler_ = nullptr;
    QString query_;
    std::vector<std::string> results_;
    ScheduledTask pending_;
};

}  // namespace sentora
