#include "mainwindow/MainWindowState.h"

#include <QCoreApplication>

#include "connections/ConnectionStore.h"
#include "foundation/Localization.h"
#include "link/InstallLocation.h"
#include "locale/Locale.h"
#include "mainwindow/MainPages.h"
#include "mainwindow/MainWindowStartUp.h"
#include "mainwindow/SidebarBadge.h"
#include "rules/RuleStore.h"
#include "shell/AppModel.h"

namespace sentora {

namespace {

std::optional<Page> pageAt(int index) {
    const auto pages = tolva::allCases<Page>();
    if (index < 0 || static_cast<std::size_t>(index) >= pages.size()) return std::nullopt;
    return pages[static_cast<std::size_t>(index)];
}

}  // namespace

MainWindowState::MainWindowState(QObject* parent)
    : QObject(parent),
      installed_(
          InstallLocation{SENTORA_INSTALL_PREFIX}.contains(QCoreApplication::applicationFilePath().toStdString())),
      router_(std::make_unique<PageRouter>()) {
    watchRouter();
}

void MainWindowState::watchRouter() {
    connect(router_.get(), &PageRouter::pageChanged, this, &MainWindowState::pageChanged);
    connect(router_.get(), &PageRouter::reduceMotionChanged, this, &MainWindowState::reduceMotionChanged);
}

MainWindowState::~MainWindowState() = default;

void MainWindowState::setModel(AppModel* model) {
    if (model_ || !model) return;
    model_ = model;
    std::optional<tolva::UUID> pendingPage;
    if (const auto& request = model->pageRequest()) pendingPage = request->id;
    std::optional<std::string> pendingHelp;
    if (const auto& request = model->helpRequest()) pendingHelp = request->id;
    const bool reduce = router_->reduceMotion();
    router_ = std::make_unique<PageRouter>(router_->page(), PageRouter::Pending{pendingPage, pendingHelp});
    router_->setReduceMotion(reduce);
    watchRouter();
    connect(model, &AppModel::pageRequestChanged, router_.get(), [this] { router_->follow(model_->pageRequest()); });
    connect(model, &AppModel::helpRequestChanged, router_.get(), [this] { router_->follow(model_->helpRequest()); });
    connect(model, &AppModel::extensionCheckChanged, this, &MainWindowState::badgesChanged);
    connect(model, &AppModel::filterCheckChanged, this, &MainWindowState::badgesChanged);
    // The unmatched pairs are a list of the table: any change of the table may change their count.
    connect(&model->connections(), &ConnectionStore::hostsChanged, this, &MainWindowState::badgesChanged);
    connect(&model->rules(), &RuleStore::filterSettingsChanged, this, &MainWindowState::settingsChanged);
    Q_EMIT modelChanged();
    Q_EMIT badgesChanged();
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

QString MainWindowState::badge(int index) const {
    const auto page = pageAt(index);
    if (!model_ || !page) return {};
    const SidebarBadgeInputs inputs{model_->connections().suggestions().size(), model_->extensionCheck(),
                                    model_->filterCheck()};
    return QString::fromStdString(sidebarBadge(*page, inputs, tolva::Locale::current()).value_or(""));
}

QString MainWindowState::setupBadge() const { return badge(static_cast<int>(Page::setup)); }
QString MainWindowState::suggestionsBadge() const { return badge(static_cast<int>(Page::suggested)); }

QString MainWindowState::securityLevel() const { return model_ ? model_->securityLevelName() : QStringLiteral("home"); }

bool MainWindowState::killSwitch() const { return model_ && model_->killSwitch(); }

QString MainWindowState::title(int page) const {
    const auto chosen = pageAt(page);
    return chosen ? QString::fromStdString(localizedTitle(*chosen)) : QString();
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

QVariantList MainWindowState::pages(int section) const {
    QVariantList list;
    for (auto page : tolva::allCases<Page>()) {
        if (static_cast<int>(pageLook(page).section) == section) list.append(static_cast<int>(page));
    }
    return list;
}

QString MainWindowState::sectionTitle(int section) const {
    return QString::fromStdString(tolva::localized(sentora::sectionTitle(static_cast<PageSection>(section))));
}

void MainWindowState::dismissAlert() {
    if (model_) model_->setAlert(std::nullopt);
}

void MainWindowState::contentAppeared() {
    if (!model_) return;
    if (!startUp_) {
        startUp_ = std::make_unique<MainWindowStartUp>(
            *model_, *router_, model_->scheduler(),
            MainWindowStartUp::Environment{snapshot_, installed_, [this] { Q_EMIT welcomeRequested(); }});
    }
    startUp_->run();
}

void MainWindowState::contentDisappeared() {
    if (startUp_) startUp_->cancel();
}

}  // namespace sentora
