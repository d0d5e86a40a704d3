#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <memory>

#include "kit/IconPalette.h"
#include "mainwindow/PageRouter.h"
#include "shell/AppModel.h"

namespace sentora {

class MainWindowStartUp;

// What the main window's views read: the router, each page's sidebar row and its badge, and the
// start-up task, which runs each time the window's content comes on screen.
class MainWindowState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(sentora::AppModel* model READ model WRITE setModel NOTIFY modelChanged)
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

    AppModel* model() const { return model_; }
    // Made once: the requests pending then never switch the page.
    void setModel(AppModel* model);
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
    void modelChanged();
    void pageChanged();
    void reduceMotionChanged();
    void snapshotChanged();
    void installedChanged();
    void badgesChanged();
    void settingsChanged();
    // The start-up task asks for the guided set-up window.
    void welcomeRequested();

private:
    QPointer<AppModel> model_;
    bool snapshot_ = false;
    bool installed_;  // running from the install prefix
    void watchRouter();

    std::unique_ptr<PageRouter> router_;
    std::unique_ptr<MainWindowStartUp> startUp_;
};

}  // namespace sentora
