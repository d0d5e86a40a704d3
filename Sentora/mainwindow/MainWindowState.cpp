/*
 * Gives the QML views one object for page, badge, backdrop and start-up state. The services arrive
 * through setters in whatever order QML assigns them, and the getters return a neutral value until
 * theirs is there. Page changes go through the router, whose signals are passed on as this
 * object's own. Pages cross to QML as integers, which pageAt() checks on the way back in.
 */
#include "mainwindow/MainWindowState.h"

#include <QCoreApplication>

#include "connections/ConnectionStore.h"
#include "firewall/Firewall.h"
#include "foundation/Localization.h"
#include "foundation/RawValue.h"
#include "link/InstallLocation.h"
#include "locale/Locale.h"
#include "mainwindow/MainPages.h"
#include "mainwindow/MainWindowStartUp.h"
#include "mainwindow/SidebarBadge.h"
#include "navigation/Navigation.h"
#include "rules/RuleStore.h"
#include "scheduling/Scheduler.h"

namespace sentora {

namespace {

// Turns a position from QML into a page. With nine pages, 0 to 8 are accepted, while -1 and 9 give
// nothing and the callers then do nothing or return a default.
std::optional<Page> pageAt(int index) {
    const auto pages = tolva::allCases<Page>();
    if (index < 0 || static_cast<std::size_t>(index) >= pages.size()) return std::nullopt;
    return pages[static_cast<std::size_t>(index)];
}

}  // namespace

// The router exists from the start, so page() and the motion getters can dereference it before the
// navigation is set.
MainWindowState::MainWindowState(QObject* parent)
    : QObject(parent),
      installed_(
          InstallLocation{SENTORA_INSTALL_PREFIX}.contains(QCoreApplication::applicationFilePath().toStdString())),
      router_(std::make_unique<PageRouter>()) {
    watchRouter();
}

// Must be called for every new router: the connections to a replaced one end with it.
void MainWindowState::watchRouter() {
    connect(router_.get(), &PageRouter::pageChanged, this, &MainWindowState::pageChanged);
    connect(router_.get(), &PageRouter::reduceMotionChanged, this, &MainWindowState::reduceMotionChanged);
}

// Defined here because the header only forward-declares MainWindowStartUp, which unique_ptr must
// see in full to delete. Members go in reverse order of declaration, so the start-up task is
// destroyed before the router it refers to.
MainWindowState::~MainWindowState() = default;

// Replaces the router with one that starts on the same page but already counts the pending
// requests as seen. Those ids can only be given at construction, so Reduce Motion is carried over
// by hand and the signals are connected again. The page stays the same, so no pageChanged is
// needed.
void MainWindowState::setNavigation(Navigation* navigation) {
    if (navigation_ || !navigation) return;
    navigation_ = navigation;
    std::optional<tolva::UUID> pendingPage;
    if (const auto& request = navigation->pageRequest()) pendingPage = request->id;
    std::optional<std::string> pendingHelp;
    if (const auto& request = navigation->helpRequest()) pendingHelp = request->id;
    const bool reduce = router_->reduceMotion();
    router_ = std::make_unique<PageRouter>(router_->page(), PageRouter::Pending{pendingPage, pendingHelp});
    router_->setReduceMotion(reduce);
    watchRouter();
    // The router is the context object, so this connection ends when the router does.
    connect(navigation, &Navigation::pageRequestChanged, router_.get(),
            [this] { router_->follow(navigation_->pageRequest()); });
    connect(navigation, &Navigation::helpRequestChanged, router_.get(),
            [this] { router_->follow(navigation_->helpRequest()); });
    Q_EMIT servicesChanged();
}

void MainWindowState::setFirewall(Firewall* firewall) {
    if (firewall_ || !firewall) return;
    firewall_ = firewall;
    connect(firewall, &Firewall::extensionCheckChanged, this, &MainWindowState::badgesChanged);
    connect(firewall, &Firewall::filterCheckChanged, this, &MainWindowState::badgesChanged);
    Q_EMIT servicesChanged();
    // badge() stays empty until both the firewall and the connections are set, so both setters
    // announce the badges; whichever comes second makes them appear.
    Q_EMIT badgesChanged();
}

void MainWindowState::setConnections(ConnectionStore* connections) {
    if (connections_ || !connections) return;
    connections_ = connections;
    // The unmatched pairs are a list of the table: any change of the table may change their count.
    connect(connections, &ConnectionStore::hostsChanged, this, &MainWindowState::badgesChanged);
    Q_EMIT servicesChanged();
    Q_EMIT badgesChanged();
}

void MainWindowState::setRules(RuleStore* rules) {
    if (rules_ || !rules) return;
    rules_ = rules;
    connect(rules, &RuleStore::filterSettingsChanged, this, &MainWindowState::settingsChanged);
    Q_EMIT servicesChanged();
    // The backdrop has been showing the fallback mode and no kill switch until now, so it must
    // read both again.
    Q_EMIT settingsChanged();
}

void MainWindowState::setScheduler(Scheduler* scheduler) {
    if (scheduler_ || !scheduler) return;
    scheduler_ = scheduler;
    Q_EMIT servicesChanged();
}

void MainWindowState::select(int page) {
    if (const auto chosen = pageAt(page)) router_->select(*chosen);
}

void MainWindowState::setStartPage(int page) {
    if (const auto chosen = pageAt(page)) router_->jump(*chosen);
}

void MainWindowState::openFromHome(int page) {
    if (const auto chosen = pageAt(page)) router_->openFromHome(*chosen);
}

// Returns an empty string for "no badge", whether a service is still unset, the position is
// invalid or sidebarBadge() has nothing to show.
QString MainWindowState::badge(int index) const {
    const auto page = pageAt(index);
    if (!connections_ || !firewall_ || !page) return {};
    const SidebarBadgeInputs inputs{connections_->suggestions().size(), firewall_->extensionCheck(),
                                    firewall_->filterCheck()};
    return QString::fromStdString(sidebarBadge(*page, inputs, tolva::Locale::current()).value_or(""));
}

QString MainWindowState::setupBadge() const { return badge(static_cast<int>(Page::setup)); }
QString MainWindowState::suggestionsBadge() const { return badge(static_cast<int>(Page::suggested)); }

QString MainWindowState::securityLevel() const {
    // Before the rules arrive, the backdrop gets the raw name "home" instead of an empty one.
    if (!rules_) return QStringLiteral("home");
    const auto name = tolva::rawValue(rules_->filterSettings().securityLevel);
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

bool MainWindowState::killSwitch() const { return rules_ && rules_->filterSettings().killSwitch; }

QString MainWindowState::title(int page) const {
    const auto chosen = pageAt(page);
    return chosen ? QString::fromStdString(localizedTitle(*chosen)) : QString();
}

QString MainWindowState::helpTopic(int page) const {
    const auto chosen = pageAt(page);
    if (!chosen || snapshot_) return {};
    const auto id = pageLook(*chosen).helpTopic;
    return QString::fromUtf8(id.data(), static_cast<qsizetype>(id.size()));
}

QString MainWindowState::symbol(int page) const {
    const auto chosen = pageAt(page);
    if (!chosen) return {};
    const auto name = pageLook(*chosen).symbol;
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

IconPalette MainWindowState::palette(int page) const {
    const auto chosen = pageAt(page);
    return chosen ? pageLook(*chosen).palette : IconPalette::violet;
}

// Lists positions, not page objects, ready to pass back to title(), symbol() and the rest. With
// the current table, section 0 gives 0 to 3 and section 1 gives 4 to 8; another number gives an
// empty list.
QVariantList MainWindowState::pages(int section) const {
    QVariantList list;
    for (auto page : tolva::allCases<Page>()) {
        if (static_cast<int>(pageLook(page).section) == section) list.append(static_cast<int>(page));
    }
    return list;
}

// The section's English title serves as its translation key. Any section but 0 ends up as
// "Control".
QString MainWindowState::sectionTitle(int section) const {
    return QString::fromStdString(tolva::localized(sentora::sectionTitle(static_cast<PageSection>(section))));
}

void MainWindowState::dismissAlert() {
    if (navigation_) navigation_->setAlert(std::nullopt);
}

// Needs the firewall, rules and scheduler; without them it does nothing, and a later call tries
// again. The task is built on the first successful call and takes the snapshot and installed flags
// as they are then, so later changes to those properties don't reach it. Further calls run the
// same task again.
void MainWindowState::contentAppeared() {
    if (!firewall_ || !rules_ || !scheduler_) return;
    if (!startUp_) {
        startUp_ = std::make_unique<MainWindowStartUp>(
            *firewall_, *rules_, *router_, *scheduler_,
            MainWindowStartUp::Environment{.snapshot = snapshot_,
                                           .installed = installed_,
                                           .start = [this] { Q_EMIT startRequested(); },
                                           .openWelcome = [this] { Q_EMIT welcomeRequested(); }});
    }
    startUp_->run();
}

// Ending a pending wait runs the set-up check at once, so this call may itself switch the page or
// ask for the welcome window.
void MainWindowState::contentDisappeared() {
    if (startUp_) startUp_->cancel();
}

// The services are held in QPointers, not owned, so these getters return null again once a service
// is destroyed.
Navigation* MainWindowState::navigation() const { return navigation_; }

Firewall* MainWindowState::firewall() const { return firewall_; }

ConnectionStore* MainWindowState::connections() const { return connections_; }

RuleStore* MainWindowState::rules() const { return rules_; }

Scheduler* MainWindowState::scheduler() const { return scheduler_; }

}  // namespace sentora
