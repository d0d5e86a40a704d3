#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <memory>

#include "kit/IconPalette.h"
#include "mainwindow/PageRouter.h"

namespace sentora {

class ConnectionStore;
class Firewall;
class MainWindowStartUp;
class Navigation;
class RuleStore;
class Scheduler;

// What the main window's views read: the router, each page's sidebar row and its badge, and the
// start-up task, which runs each time the window's content comes on screen. Its services are
// each set once; the start-up task runs once all are given.
class MainWindowState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The page requests the router follows; the alert the window dismisses.
    Q_PROPERTY(sentora::Navigation* navigation READ navigation WRITE setNavigation NOTIFY servicesChanged)
    // The checks behind the Setup badge and the start-up's look at the filter.
    Q_PROPERTY(sentora::Firewall* firewall READ firewall WRITE setFirewall NOTIFY servicesChanged)
    // The suggestions behind their badge.
    Q_PROPERTY(sentora::ConnectionStore* connections READ connections WRITE setConnections NOTIFY servicesChanged)
    // The mode and the kill switch behind the pane's backdrop.
    Q_PROPERTY(sentora::RuleStore* rules READ rules WRITE setRules NOTIFY servicesChanged)
    Q_PROPERTY(sentora::Scheduler* scheduler READ scheduler WRITE setScheduler NOTIFY servicesChanged)
    Q_MOC_INCLUDE("connections/ConnectionStore.h")
    Q_MOC_INCLUDE("firewall/Firewall.h")
    Q_MOC_INCLUDE("navigation/Navigation.h")
    Q_MOC_INCLUDE("rules/RuleStore.h")
    Q_MOC_INCLUDE("scheduling/Scheduler.h")
    Q_PROPERTY(bool snapshot MEMBER snapshot_ NOTIFY snapshotChanged)
    Q_PROPERTY(bool installed MEMBER installed_ NOTIFY installedChanged)
    Q_PROPERTY(int page READ page NOTIFY pageChanged)
    // The first page, handed over by the window's creator (Home unless it says otherwise).
    Q_PROPERTY(int startPage WRITE setStartPage READ page NOTIFY pageChanged)
    Q_PROPERTY(bool animated READ animated NOTIFY pageChanged)
    Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY reduceMotionChanged)
    Q_PROPERTY(QString setupBadge READ setupBadge NOTIFY badgesChanged)
    Q_PROPERTY(QString suggestionsBadge READ suggestionsBadge NOTIFY badgesChanged)
    // What the pane's backdrop shows: the security mode in force (its raw name) and the kill switch.
    Q_PROPERTY(QString securityLevel READ securityLevel NOTIFY settingsChanged)
    Q_PROPERTY(bool killSwitch READ killSwitch NOTIFY settingsChanged)

public:
    explicit MainWindowState(QObject* parent = nullptr);
    ~MainWindowState() override;

    Navigation* navigation() const;
    Firewall* firewall() const;
    ConnectionStore* connections() const;
    RuleStore* rules() const;
    Scheduler* scheduler() const;
    // Set once: the requests pending then never switch the page.
    void setNavigation(Navigation* navigation);
    void setFirewall(Firewall* firewall);
    void setConnections(ConnectionStore* connections);
    void setRules(RuleStore* rules);
    void setScheduler(Scheduler* scheduler);
    PageRouter& router() const { return *router_; }
    // The page on screen, as its position in sidebar order.
    int page() const { return static_cast<int>(router_->page()); }
    void setStartPage(int page);
    bool animated() const { return router_->animated(); }
    bool reduceMotion() const { return router_->reduceMotion(); }
    void setReduceMotion(bool reduce) { router_->setReduceMotion(reduce); }
    QString setupBadge() const;
    QString suggestionsBadge() const;
    QString securityLevel() const;
    bool killSwitch() const;

    // Pages are passed to the views as their position in sidebar order.
    Q_INVOKABLE void select(int page);
    Q_INVOKABLE void openFromHome(int page);
    Q_INVOKABLE QString title(int page) const;
    Q_INVOKABLE QString symbol(int page) const;
    // The help topic of a page's row, for its hover help; none in a still picture.
    Q_INVOKABLE QString helpTopic(int page) const;
    Q_INVOKABLE sentora::IconPalette palette(int page) const;
    Q_INVOKABLE QString badge(int page) const;
    // The pages of a section (0 "Overview", 1 "Control"), in order.
    Q_INVOKABLE QVariantList pages(int section) const;
    Q_INVOKABLE QString sectionTitle(int section) const;

    // The alert was dismissed, by its button or otherwise.
    Q_INVOKABLE void dismissAlert();
    Q_INVOKABLE void contentAppeared();
    Q_INVOKABLE void contentDisappeared();

Q_SIGNALS:
    void servicesChanged();
    void pageChanged();
    void reduceMotionChanged();
    void snapshotChanged();
    void installedChanged();
    void badgesChanged();
    void settingsChanged();
    // The start-up task asks for the guided set-up window.
    void welcomeRequested();
    // The start-up task starts the application's services: at once, before it goes on.
    void startRequested();

private:
    QPointer<Navigation> navigation_;
    QPointer<Firewall> firewall_;
    QPointer<ConnectionStore> connections_;
    QPointer<RuleStore> rules_;
    QPointer<Scheduler> scheduler_;
    bool snapshot_ = false;
    bool installed_;  // running from the install prefix
    void watchRouter();

    std::unique_ptr<PageRouter> router_;
    std::unique_ptr<MainWindowStartUp> startUp_;
};

}  // namespace sentora
