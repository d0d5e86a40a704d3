/*
 * Builds the application's services from one factory, connects them and keeps them until it goes.
 * The constructor follows their dependencies: the rule store comes before whatever reads its
 * settings or database, the firewall is put together from finished parts, and the callbacks are
 * wired last. Traffic from the filter link then enters through those callbacks and goes on to the
 * prompt queue, the firewall or the connection store. Services with an accessor of the "first use"
 * kind are made when somebody first asks for them.
 */
#include "shell/AppModel.h"

#include <QPointer>

#include "assistant/AIEngine.h"
#include "assistant/CommandCenter.h"
#include "assistant/HabitMemory.h"
#include "autopilot/AgentWatch.h"
#include "autopilot/Autopilot.h"
#include "connections/ConnectionStore.h"
#include "firewall/Firewall.h"
#include "flow/FlowEvent.h"
#include "foundation/AssignIfChanged.h"
#include "foundation/Localization.h"
#include "geo/MMDBGeoResolver.h"
#include "globe/GeoUpdater.h"
#include "guards/BluetoothVisibility.h"
#include "guards/CaptureWatch.h"
#include "intel/IntelService.h"
#include "lan/LANScanWatch.h"
#include "link/ExtensionClient.h"
#include "link/FilterPreferences.h"
#include "logos/LogoStore.h"
#include "menubar/MenuTracking.h"
#include "navigation/Navigation.h"
#include "parental/ActivityManager.h"
#include "parental/BlockedPagesService.h"
#include "parental/ShieldService.h"
#include "places/ClipboardWatch.h"
#include "places/ProfileManager.h"
#include "prompts/PromptQueue.h"
#include "rules/RuleFiles.h"
#include "rules/RuleStore.h"
#include "scheduling/PeriodicLoop.h"
#include "settings/AppUpdater.h"
#include "settings/HelpIndex.h"
#include "shell/AppServices.h"
#include "shell/EventBacklog.h"
#include "shell/GeoDatabaseChoice.h"
#include "shell/HeapTrim.h"
#include "system/UserNotifications.h"

namespace sentora {
namespace {

using tolva::assignIfChanged;

}  // namespace

AppModel::AppModel(AppServices& services, Context context, QObject* parent)
    : QObject(parent),
      services_(services),
      context_(context),
      pendingEvents_(std::make_unique<EventBacklog>(flushPieceSize)),
      heapTrim_(std::make_unique<HeapTrim>(context.scheduler, heapTrimDelay)) {
    clipboard_ = services.makeClipboardWatch();
    prompts_ = services.makePromptQueue(context.scheduler);
    ai_ = services.makeAIEngine();
    appUpdater_ = services.makeAppUpdater();
    logos_ = services.makeLogoStore();
    extensionClient_ = services.makeExtensionClient();
    activator_ = services.makeActivator();
    filterPreferences_ = std::make_unique<FilterPreferences>(services.makeFilterConfigurationStore());
    rules_ = services.makeRuleStore(context.scheduler);

    const auto folders = services.geoDatabaseFolders();
    // The resolver needs the home setting, so the rule store has to exist by now; the connection
    // store below in turn needs the resolver.
    geoResolver_ = tolva::MMDBGeoResolver::open(GeoDatabaseChoice::newest(GeoDatabaseChoice::cityNames, folders),
                                                GeoDatabaseChoice::newest(GeoDatabaseChoice::asnNames, folders),
                                                rules_->appSettings().home);
    logos_->setEnabled(rules_->appSettings().downloadLogos);
    connections_ = services.makeConnectionStore(*geoResolver_, context_.scheduler, context_.menuTracking);
    connections_->setReverseLookupsEnabled(rules_->appSettings().reverseLookups);
    capture_ = services.makeCaptureWatch(*connections_, context_.scheduler);
    // Without a database there is no habit memory: the pointer stays null, and the autopilot made
    // next is handed that null.
    if (auto database = rules_->db()) habitMemory_ = services.makeHabitMemory(std::move(database), context_.scheduler);
    autopilot_ = services.makeAutopilot(*rules_, *connections_, habitMemory_.get(), context_.scheduler);
    agentWatch_ = services.makeAgentWatch(*rules_, *ai_, context_.scheduler);
    ruleFiles_ = std::make_unique<RuleFiles>(
        *rules_,
        [this] {
            // Gathered at each call, so the rule files see the applications known at that moment
            // and not those at start-up.
            std::vector<tolva::AppIdentity> seen;
            for (const auto& app : connections_->apps()) seen.push_back(app.app);
            return seen;
        },
        context_.scheduler);
    navigation_ = std::make_unique<Navigation>();
    // Draws on the rule store, connections, AI engine, filter preferences, activator, link and
    // navigation, so it can't be made before any of them.
    firewall_ = std::make_unique<Firewall>(Firewall::Services{.rules = *rules_,
                                                              .connections = *connections_,
                                                              .ai = *ai_,
                                                              .filterPreferences = *filterPreferences_,
                                                              .activator = *activator_,
                                                              .link = *extensionClient_,
                                                              .scheduler = context_.scheduler,
                                                              .navigation = *navigation_,
                                                              .runsInstalled = services.runsInstalled()});
    // Comes last because the callbacks set here reach into the prompt queue, the connections and
    // the firewall, which must all exist before the link reports anything.
    wireServices();
}

AppModel::~AppModel() {
    // Stopped before anything else is taken down, so that no periodic work runs against services
    // that are going.
    for (auto& loop : loops_) loop->cancel();
    // The queue was lent plain pointers to the rule store, the connections and the autopilot. They
    // are taken back while those objects still exist.
    prompts_->setServices(nullptr, nullptr, nullptr);
    // The filter link may still deliver: nothing it calls back is left.
    extensionClient_->onEvents = nullptr;
    // The weak pointers inside these callbacks don't cover this moment: a QPointer clears in
    // QObject's own destructor, which runs after this class's members are destroyed. Emptying the
    // callbacks here closes that gap.
    extensionClient_->onAsk = nullptr;
    extensionClient_->onState = nullptr;
    extensionClient_->onRegistered = nullptr;
    extensionClient_->onStatus = nullptr;
    extensionClient_->onEventsLost = nullptr;
}

void AppModel::wireServices() {
    rules_->setExtensionClient(extensionClient_.get());
    // A failed load doesn't end the wiring: the alert is set and everything below is still
    // connected, so prompts and events keep arriving.
    if (const auto& error = rules_->loadError()) {
        // Without its database the store sends the filter nothing, so the filter keeps its own rules.
        navigation_->setAlert(tolva::localizedFormat(
            "Sentora couldn't open its database (%@). Your rules can't be shown or changed; the filter keeps the "
            "ones it has.",
            {*error}));
    }
    prompts_->setServices(rules_.get(), connections_.get(), autopilot_.get());
    // The guide's "Download the model" first lets the server fetch it.
    connect(ai_.get(), &AIEngine::modelDownloadRequested, this, &AppModel::installOllamaRule);
    // Shared by the callbacks below, which can be held longer than the model lives; once it is
    // gone they do nothing, or answer with an unknown network.
    QPointer<AppModel> weak(this);
    // profiles() runs when the autopilot asks, not here, so wiring alone doesn't create the
    // profile manager.
    autopilot_->setCurrentNetwork(
        [weak] { return weak ? weak->profiles().currentNetworkAssessment() : tolva::NetworkContext::unknown; });

    extensionClient_->onEvents = [weak](ExtensionClient::Events events) {
        if (weak) weak->receiveEvents(std::move(events));
    };
    extensionClient_->onAsk = [weak](const tolva::PromptRequest& request, ExtensionClient::AnswerReply reply) {
        // Dropping the reply answers the filter with an error: it then applies its own default.
        if (weak) weak->prompts().enqueue(request, std::move(reply));
    };
    extensionClient_->onState = [weak](LinkState state) {
        if (weak) weak->filterStateChanged(state);
    };
    extensionClient_->onRegistered = [weak] {
        if (weak) weak->filterRegistered();
    };
    extensionClient_->onStatus = [weak](const tolva::FilterStatus& status) {
        if (weak) weak->firewall().setFilterStatus(status);
    };
    extensionClient_->onEventsLost = [weak](std::uint64_t lost) {
        if (weak) weak->connections().countLost(lost);
    };
}

// ---- Observable state ----

void AppModel::setPreferences(std::vector<tolva::Preference> preferences) {
    if (assignIfChanged(preferences_, std::move(preferences))) Q_EMIT preferencesChanged();
}

QString AppModel::cityDatabaseType() const {
    // A resolver that reports no type gives an empty string, so QML always has text to show.
    const auto type = geoResolver_->cityDatabaseType();
    return type ? QString::fromStdString(*type) : QString();
}

// ---- Services made on first use ----

CommandCenter& AppModel::commands() {
    // The pattern of this whole section: the first call makes the service, later calls return the
    // same one. The member is filled only after the factory returns, so a factory that is given
    // the model must not ask for the very service it is making, or the calls would recurse without
    // end.
    if (!commands_) commands_ = services_.makeCommandCenter(*this);
    return *commands_;
}

IntelService& AppModel::intel() {
    if (!intel_) intel_ = services_.makeIntelService(*this);
    return *intel_;
}

ShieldService& AppModel::shields() {
    if (!shields_) shields_ = services_.makeShieldService(*this);
    return *shields_;
}

BlockedPagesService& AppModel::blockedPages() {
    if (!blockedPages_) blockedPages_ = services_.makeBlockedPagesService(*this);
    return *blockedPages_;
}

ProfileManager& AppModel::profiles() {
    if (!profiles_) profiles_ = services_.makeProfileManager(*this);
    return *profiles_;
}

BluetoothVisibility& AppModel::bluetooth() {
    if (!bluetooth_) bluetooth_ = services_.makeBluetoothVisibility();
    return *bluetooth_;
}

UserNotifications& AppModel::notifications() {
    if (!notifications_) notifications_ = services_.makeUserNotifications();
    return *notifications_;
}

LANScanWatch& AppModel::lanScan() {
    // Asking for the notifications here also creates them if nobody has used them yet.
    if (!lanScan_) lanScan_ = services_.makeLANScanWatch(rules(), notifications(), scheduler());
    return *lanScan_;
}

ActivityManager& AppModel::activity() {
    if (!activity_) activity_ = services_.makeActivityManager(*this);
    return *activity_;
}

HelpIndex& AppModel::help() {
    if (!helpIndex_) helpIndex_ = services_.makeHelpIndex();
    return *helpIndex_;
}

GeoUpdater& AppModel::geoUpdater() {
    if (!geoUpdater_) {
        geoUpdater_ = services_.makeGeoUpdater(*geoResolver_);
        QPointer<AppModel> weak(this);
        // Set once, together with the updater, so that databases swapped in later reach the
        // connections already listed.
        geoUpdater_->onSwap = [weak] {
            if (weak) weak->geoDatabasesSwapped();
        };
    }
    return *geoUpdater_;
}

void AppModel::geoDatabasesSwapped() {
    // Goes through the menu tracking, which may hold the work back, so callers can't count on the
    // refresh being finished when this returns.
    context_.menuTracking.runOrHold(this, [this] { connections().refreshGeo(); });
}

// ---- The filter link and the activator ----

void AppModel::filterStateChanged(LinkState state) {
    // The firewall learns the state first, whatever it is. A lost link then drops the waiting
    // prompts, while a link that is connected but not healthy raises the alert. With connected and
    // healthy both false, only the prompts are dropped, since the alert speaks of a filter that is
    // running.
    firewall_->setExtensionState(state);
    if (!state.connected) prompts_->dropAll();
    if (state.connected && !state.healthy) {
        // Set anew even when an equal sentence was dismissed: the user must see it again.
        navigation_->setAlert(tolva::localized(
            "The filter couldn't load its rules and is allowing all traffic. Open Rules and save any rule to resend "
            "them."));
    }
}

void AppModel::filterRegistered() {
    // Runs at every registration, not just the first, so a filter that registers again is sent the
    // rules, the settings and the shields once more.
    rules_->pushRules();
    // Without its database the store holds defaults: sending them would replace the settings
    // the filter keeps, turning off the user's mode and kill switch.
    rules_->pushFilterSettings();
    // shields() makes the shield service if it isn't there yet, so a registration can be what
    // creates it.
    extensionClient_->sendShields(shields().currentShieldFile());
}

}  // namespace sentora
