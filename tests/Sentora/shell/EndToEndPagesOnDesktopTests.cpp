// The pages and outside services end to end: what the Rules page, the Protection page's threat
// lists, a shield's list, the Settings window and a Wi-Fi change set reaches the filter and
// decides real connects; what the maker's server offers reaches the Settings window and the World
// map. The threat feeds and the shields' lists come from a server on loopback, the maker's server
// is another with keys made for the run, NetworkManager is a fake on a bus of the test's own, and
// names come from dnsmasq in the server namespace.

#include <QQuickItem>
#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>

#include "foundation/SHA256.h"
#include "geo/MMDBGeoResolver.h"
#include "globe/GeoUpdater.h"
#include "intel/IntelService.h"
#include "places/ProfileManager.h"
#include "rules/BuiltInRuleIDs.h"
#include "security/SecurityPolicy.h"
#include "settings/AppUpdater.h"
#include "shell/EndToEndRun.h"
#include "shields/Shield.h"
#include "support/FakeNetworkManager.h"
#include "support/LoopbackHTTPServer.h"
#include "support/OpensslSigner.h"
#include "support/PrivateBus.h"
#include "support/ProductServer.h"
#include "worldmap/WorldMapState.h"

namespace sentora {
namespace {

using namespace endtoend;

// A name only dnsmasq in the server namespace knows, and the shield list that names it.
constexpr const char* trackerName = "beacon.tracker.test";
constexpr const char* adsTrackersList = "/shields/dravik-pro.txt";

// What a window shows, popups included: they live on the window's overlay, beside its content.
QQuickItem* rootOf(QQuickWindow* window) {
    auto* content = window->contentItem();
    return content->parentItem() ? content->parentItem() : content;
}

// The first item below `item` that is shown, whose type's name holds `type` (QML's own types
// and those declared inline carry prefixes and suffixes) and, when given, that shows `text`.
QQuickItem* findShownType(QQuickItem* item, std::string_view type, const std::optional<QString>& text = {}) {
    if (!item || !item->isVisible()) return nullptr;
    if (std::string_view(item->metaObject()->className()).contains(type) && (!text || item->property("text") == *text))
        return item;
    for (auto* child : item->childItems()) {
        if (auto* found = findShownType(child, type, text)) return found;
    }
    return nullptr;
}

// Scrolls the page that holds `item` until it is in sight, as a user does before clicking it.
void bringIntoView(QQuickItem* item) {
    auto* flickable = item->parentItem();
    while (flickable && !flickable->inherits("QQuickFlickable")) flickable = flickable->parentItem();
    if (!flickable) return;
    auto* content = flickable->property("contentItem").value<QQuickItem*>();
    if (!content) return;
    const double top = item->mapToItem(content, QPointF(0, 0)).y();
    const double room = flickable->property("contentHeight").toDouble() - flickable->height();
    const double wanted = top - (flickable->height() - item->height()) / 2;
    flickable->setProperty("contentY", std::clamp(wanted, 0.0, std::max(room, 0.0)));
}

// The outside services of their own: the threat feeds and the shields' lists on one loopback
// server, NetworkManager with one Wi-Fi device on a private bus, then the filter and the
// application.
class EndToEndPagesOnDesktop : public EndToEndRun {
protected:
    static void SetUpTestSuite() { signer_ = std::make_unique<tolva::testing::OpensslSigner>(); }
    static void TearDownTestSuite() { signer_.reset(); }

    void SetUp() override {
        prepare();
        if (IsSkipped() || HasFatalFailure()) return;
        if (bus_.address().isEmpty()) GTEST_SKIP() << "needs dbus-daemon for a bus of the test's own";
        networkManager_ = std::make_unique<FakeNetworkManager>(bus_.connect());
        ASSERT_TRUE(networkManager_->registered);
        wlan_ = networkManager_->addDevice("wlan0");
        // Of the feeds only the botnet list answers, naming one address; the others fail, which
        // keeps none of them from being used.
        lists_.server().Get("/feeds/feodo.txt", [](const httplib::Request&, httplib::Response& reply) {
            reply.set_content(std::string("# botnet servers\n") + threatAddress + "\n", "text/plain");
        });
        lists_.server().Get(adsTrackersList, [](const httplib::Request&, httplib::Response& reply) {
            reply.set_content(std::string("# ads and trackers\n") + trackerName + "\n", "text/plain");
        });
        lists_.start();
        startFilter(std::filesystem::read_symlink("/proc/self/exe"));
        if (HasFatalFailure()) return;
        startApplication(
            {.intel = IntelEndpoints::under(lists_.baseURL()),
             .shieldLists = ShieldListService::under(lists_.baseURL()),
             .networkManagerBus = bus_.connect(),
             .productServer = tolva::UpdateServerConfig{tolva::URL::fixed(productServer_.baseURL()),
                                                        signer_->publicKeyBase64(), signer_->publicKeyBase64()}});
        if (HasFatalFailure()) return;
        // A first start greets the user in a window of its own, which takes the keyboard: the
        // user closes it.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                auto* welcome = app_->windows().window("welcome");
                return welcome && welcome->isVisible();
            },
            ceilingMs));
        app_->windows().window("welcome")->close();
        QObject::connect(&model().prompts(), &PromptQueue::itemsChanged,
                         [this] { asks_ += model().prompts().count() > 0; });
    }

    void TearDown() override {
        EndToEndRun::TearDown();
        dnsmasq_.reset();
        networkManager_.reset();
    }

    // The main window on `page`, whose view is of QML type `view`, once it has come in.
    QQuickWindow* pageShowing(Page page, std::string_view view) {
        auto* window = mainWindow();
        if (!window) return nullptr;
        window->requestActivate();
        if (!QTest::qWaitForWindowActive(window, ceilingMs)) return nullptr;
        model().navigation().setPageRequest(PageRequest{page});
        auto* pages = testing::findShown(window->contentItem(), "pages");
        if (!pages) return nullptr;
        const bool shown = QTest::qWaitFor(
            [&] {
                auto* current = pages->property("currentItem").value<QQuickItem*>();
                return testing::isOfQmlType(current, view) && !pages->property("busy").toBool();
            },
            ceilingMs);
        return shown ? window : nullptr;
    }

    // The Settings window open and in front.
    QQuickWindow* settingsWindow() {
        app_->windows().open("settings");
        auto* settings = app_->windows().window("settings");
        if (!settings || !QTest::qWaitForWindowExposed(settings, ceilingMs)) return nullptr;
        settings->requestActivate();
        return QTest::qWaitForWindowActive(settings, ceilingMs) ? settings : nullptr;
    }

    // Clicks `item` once it is scrolled into sight.
    static void click(QQuickWindow* window, QQuickItem* item) {
        bringIntoView(item);
        clickOn(window, item);
    }

    // The rule store's settings reached the filter: it logged `before` + 1 updates or more.
    bool settingsReachedFilter(int before) {
        return QTest::qWaitFor([&] { return filterLogLines("settings updated") > before; }, ceilingMs);
    }

    // A rule for every app, for good, that allows or denies `address`: what the test needs in
    // place, not what it tries.
    void addRule(const std::string& address, tolva::Action action) {
        tolva::Rule rule;
        rule.id = tolva::UUID::random();
        rule.remote = tolva::RemoteMatcher::ip(address);
        rule.action = action;
        rule.lifetime = tolva::Lifetime::forever();
        rule.createdAt = tolva::Date::now();
        const int pushes = filterLogLines("rules updated");
        model().rules().addRules(std::vector{rule});
        ASSERT_TRUE(QTest::qWaitFor([&] { return filterLogLines("rules updated") > pushes; }, ceilingMs));
    }

    // dnsmasq answering in the server namespace for `name` with `address`, and nothing else.
    void startNameServer(const std::string& name, const std::string& address) {
        dnsmasq_ = std::make_unique<ChildProcess>(
            "/usr/bin/ip",
            std::vector<std::string>{"netns", "exec", pair_->serverName(), "/usr/sbin/dnsmasq", "--keep-in-foreground",
                                     "--conf-file=/dev/null", "--no-resolv", "--no-hosts", "--bind-interfaces",
                                     std::string("--listen-address=") + NamespacePair::serverV4, "--user=root",
                                     "--pid-file=" + (home_ / "dnsmasq.pid").string(),
                                     "--host-record=" + name + "," + address});
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                const auto answer = tolva::platform::runCommand({"/usr/bin/ip", "netns", "exec", pair_->serverName(),
                                                                 "/usr/bin/dig", "+time=1", "+tries=1", "+short",
                                                                 std::string("@") + NamespacePair::serverV4, name});
                return answer && answer->status == 0 && answer->output.find(address) != std::string::npos;
            },
            ceilingMs))
            << dnsmasq_->errorText();
        tolva::testing::writeText(home_ / "resolv.conf", std::string("nameserver ") + NamespacePair::serverV4 + "\n");
    }

    // curl fetching `name` inside the client namespace, asking the namespace's name server itself
    // (the resolver file is bound over the system's in the mount namespace of that command only).
    std::future<Fetched> fetchByName(const std::string& name) {
        const auto url = "http://" + name + ":" + std::to_string(port) + "/";
        const auto script = "mount --bind " + (home_ / "resolv.conf").string() + " /etc/resolv.conf && exec " +
                            fetcher().string() + " -s -o /dev/null --max-time 80 -w '%{http_code} %{size_download}' " +
                            url;
        return std::async(std::launch::async, [client = pair_->clientName(), script] {
            const auto run =
                tolva::platform::runCommand({"/usr/bin/ip", "netns", "exec", client, "/bin/sh", "-c", script},
                                            {.captureErrors = false, .timeout = std::chrono::seconds(100)});
            return run ? Fetched{run->status, run->output} : Fetched{-1, run.error().message()};
        });
    }

    // The maker's server's manifest, naming the new city database of `month`, signed by `signer`.
    void publishCityDatabase(const std::string& month, const tolva::testing::OpensslSigner& signer) {
        std::ifstream file(std::filesystem::path(TOLVA_GEO_UPDATE_MMDB) / "City-new.mmdb.gz", std::ios::binary);
        const std::string database{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        productServer_.answer("/v1/geo/city.mmdb.gz", database);
        const auto manifest = R"({"version":1,"published":"2024-05-16","resources":{"geo-city":{"month":")" + month +
                              R"(","path":"geo/city.mmdb.gz","sha256":")" + tolva::SHA256::hexDigest(database) +
                              R"(","size":)" + std::to_string(database.size()) + "}}}";
        productServer_.answer("/v1/manifest.json", manifest);
        const auto signature = signer.sign(manifest);
        productServer_.answer("/v1/manifest.sig", std::string(signature.begin(), signature.end()));
    }

    // The maker's server's signed release answer, offering `version`.
    void publishRelease(const std::string& version) {
        const std::string payload = R"({"v":1,"kind":"release","version":")" + version +
                                    R"(","build":999999,"url":"https://updates.example.org/Vigila.deb","sha256":")" +
                                    std::string(64, 'a') +
                                    R"(","notes":"Calmer prompts.","min_os":"12","published":1765843200})";
        const tolva::testing::OpensslSigner::Bytes bytes(payload.begin(), payload.end());
        productServer_.answer("/v1/release", R"({"token":")" + signer_->base64(bytes) + R"(","signature":")" +
                                                 signer_->base64(signer_->sign(bytes)) + R"("})");
    }

    static inline std::unique_ptr<tolva::testing::OpensslSigner> signer_;
    ProductServer productServer_;
    PrivateBus bus_;
    std::unique_ptr<FakeNetworkManager> networkManager_;
    QString wlan_;
    tolva::testing::LoopbackHTTPServer lists_;
    std::unique_ptr<ChildProcess> dnsmasq_;
    int asks_ = 0;
};

// "Add rule" on the Rules page, Block, the server's address typed and the sheet's Add rule: the
// next connect to it is refused by the filter, and nobody is asked. Then, in the Settings window,
// "If I don't answer in time" set to Block and asking switched off: the filter refuses a connect
// to a server no rule names at once, asking nobody.
TEST_F(EndToEndPagesOnDesktop, ARulesPageRuleAndSettingsThatBlockWithoutAskingRefuseConnects) {
    auto* window = pageShowing(Page::rules, "RulesPage");
    ASSERT_NE(window, nullptr);
    QQuickItem* add = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (add = findItem(window->contentItem(), "ActionButton", "Add rule")) && add->isVisible(); },
        ceilingMs));
    clickOn(window, add);
    QQuickItem* form = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (form = findShownType(rootOf(window), "RuleEditorForm")); }, ceilingMs));
    auto* block = findItem(form, "GlowChoiceTile", "Stop the connection");
    ASSERT_NE(block, nullptr);
    click(window, block);
    // The destination's field: the text field inside the form's outline.
    auto* outline = findShownType(form, "FormTextField");
    ASSERT_NE(outline, nullptr);
    QQuickItem* field = nullptr;
    for (auto* child : outline->childItems()) field = field ? field : findShownType(child, "TextField");
    ASSERT_NE(field, nullptr);
    click(window, field);
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasActiveFocus(); }, ceilingMs));
    for (const char* key = refusedAddress; *key; ++key) QTest::keyClick(window, *key);
    auto* commit = findItem(form, "ActionButton", "Add rule");
    ASSERT_NE(commit, nullptr);
    savePicture(window, "pages-1-rule-editor");
    const int pushes = filterLogLines("rules updated");
    clickOn(window, commit);
    ASSERT_TRUE(QTest::qWaitFor([&] { return storedRule(refusedAddress) != nullptr; }, ceilingMs))
        << form->property("editor").value<QObject*>()->property("error").toString().toStdString();
    EXPECT_EQ(storedRule(refusedAddress)->action, tolva::Action::deny);
    ASSERT_TRUE(QTest::qWaitFor([&] { return filterLogLines("rules updated") > pushes; }, ceilingMs));
    savePicture(window, "pages-2-rules-list");

    auto refused = fetch(refusedAddress);
    EXPECT_EQ(finished(refused).status, curlCouldNotConnect) << filter_->errorText();
    EXPECT_EQ(asks_, 0);

    auto* settings = settingsWindow();
    ASSERT_NE(settings, nullptr);
    const int updates = filterLogLines("settings updated");
    auto* picker = testing::findShown(settings->contentItem(), "defaultAnswerPicker");
    ASSERT_NE(picker, nullptr);
    click(settings, picker);
    QQuickItem* blockEntry = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (blockEntry = findShownType(rootOf(settings), "MenuItem", "Block")); },
                                ceilingMs));
    clickOn(settings, blockEntry);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model().rules().filterSettings().defaultAllow; }, ceilingMs));
    auto* asking = testing::findShown(testing::findShown(settings->contentItem(), "promptsToggle"), "switch");
    ASSERT_NE(asking, nullptr);
    click(settings, asking);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model().rules().filterSettings().promptsEnabled; }, ceilingMs));
    ASSERT_TRUE(settingsReachedFilter(updates + 1)) << filter_->errorText();
    savePicture(settings, "pages-3-settings-block-unasked");

    const auto started = std::chrono::steady_clock::now();
    auto unknown = fetch(siteAddress);
    EXPECT_EQ(finished(unknown).status, curlCouldNotConnect) << filter_->errorText();
    // Refused at once, not after a wait for an answer that is never asked for.
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(), 20);
    EXPECT_EQ(asks_, 0);
    EXPECT_EQ(storedRule(siteAddress), nullptr);
}

// The Protection page's "Threat lists" switch downloads the feeds: the address one of them names
// is refused by the filter under the threat lists' rule, without a prompt. The Ads & Trackers
// tile on the Parental Controls page downloads its list: a program that looks up a name on it and
// connects is refused under the shield's rule.
TEST_F(EndToEndPagesOnDesktop, AThreatFeedsAddressAndAShieldListsNameAreRefusedOnceSwitchedOn) {
    auto* window = pageShowing(Page::firewall, "FirewallView");
    ASSERT_NE(window, nullptr);
    const int updates = filterLogLines("settings updated");
    click(window, testing::findShown(window->contentItem(), "threatListsSwitch"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const auto& listed = model().rules().filterSettings().threatIPs;
            return std::ranges::find(listed, threatAddress) != listed.end();
        },
        ceilingMs))
        << "threat data " << (model().intel().threatDataEnabled() ? "on" : "off");
    ASSERT_TRUE(settingsReachedFilter(updates)) << filter_->errorText();
    savePicture(window, "pages-4-threat-lists-on");

    auto refused = fetch(threatAddress);
    EXPECT_EQ(finished(refused).status, curlCouldNotConnect) << filter_->errorText();
    EXPECT_EQ(asks_, 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return blockedBy(threatAddress, tolva::BuiltInRuleIDs::threat); }, ceilingMs));

    ASSERT_NO_FATAL_FAILURE(startNameServer(trackerName, trackerAddress));
    // Asking the name server is allowed; the connect to the address it gives is the test.
    ASSERT_NO_FATAL_FAILURE(addRule(NamespacePair::serverV4, tolva::Action::allow));
    window = pageShowing(Page::parental, "ParentalControlsView");
    ASSERT_NE(window, nullptr);
    auto* tile = testing::findShown(window->contentItem(), "shieldTile-adsTrackers");
    auto* toggle = findShownType(tile, "KestSwitch");
    ASSERT_NE(toggle, nullptr);
    const int shieldPushes = filterLogLines("shields updated: 1 list(s)");
    click(window, toggle);
    ASSERT_TRUE(QTest::qWaitFor([&] { return filterLogLines("shields updated: 1 list(s)") > shieldPushes; }, ceilingMs))
        << filter_->errorText();
    savePicture(window, "pages-5-shield-on");

    auto named = fetchByName(trackerName);
    EXPECT_EQ(finished(named).status, curlCouldNotConnect) << filter_->errorText();
    EXPECT_EQ(asks_, 0);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return blockedBy(trackerAddress, tolva::Shields::ruleID(tolva::Shield::adsTrackers)); }, ceilingMs));
}

// Two places, each with its Wi-Fi network and security mode. Joining the café's network on the
// fake NetworkManager makes the café the place and Paranoid the mode, under which the filter
// refuses the unencrypted connect a rule allows; back on the home network, it passes again.
TEST_F(EndToEndPagesOnDesktop, AWiFiChangeSwitchesThePlaceAndItsModeDecidesTheConnect) {
    using Point = FakeNetworkManager::AccessPoint;
    constexpr uint privacy = 0x1, wpa2 = 0x100 | 0x8 | 0x80;
    const auto home =
        networkManager_->addAccessPoint(wlan_, "home", Point{"Home", "02:00:00:00:00:01", privacy, 0, wpa2});
    const auto cafe =
        networkManager_->addAccessPoint(wlan_, "cafe", Point{"Corner Café", "02:00:00:00:00:02", privacy, 0, wpa2});
    model().rules().editAppSettings([](AppSettings& settings) {
        settings.profiles = {
            {.name = "Home", .ssids = {"Home"}, .securityLevel = tolva::SecurityLevel::home},
            {.name = "Café", .ssids = {"Corner Café"}, .securityLevel = tolva::SecurityLevel::paranoid}};
    });
    ASSERT_NO_FATAL_FAILURE(addRule(siteAddress, tolva::Action::allow));
    const auto placeIs = [&](const std::string& name, tolva::SecurityLevel level) {
        const auto& settings = model().rules().filterSettings();
        return settings.activeProfile == name && settings.securityLevel == level;
    };

    int updates = filterLogLines("settings updated");
    networkManager_->join(wlan_, cafe);
    ASSERT_TRUE(QTest::qWaitFor([&] { return placeIs("Café", tolva::SecurityLevel::paranoid); }, ceilingMs))
        << model().rules().filterSettings().activeProfile.value_or("no place");
    EXPECT_EQ(model().profiles().currentSSID(), "Corner Café");
    ASSERT_TRUE(settingsReachedFilter(updates)) << filter_->errorText();
    auto* window = pageShowing(Page::firewall, "FirewallView");
    ASSERT_NE(window, nullptr);
    if (auto* paranoid = testing::findShown(window->contentItem(), "modeTile3")) bringIntoView(paranoid);
    savePicture(window, "pages-6-cafe-paranoid");
    auto refused = fetch(siteAddress);
    EXPECT_EQ(finished(refused).status, curlCouldNotConnect) << filter_->errorText();
    EXPECT_EQ(asks_, 0);

    updates = filterLogLines("settings updated");
    networkManager_->join(wlan_, home);
    ASSERT_TRUE(QTest::qWaitFor([&] { return placeIs("Home", tolva::SecurityLevel::home); }, ceilingMs));
    ASSERT_TRUE(settingsReachedFilter(updates)) << filter_->errorText();
    savePicture(mainWindow(), "pages-7-home-again");
    auto allowed = fetch(siteAddress);
    EXPECT_EQ(finished(allowed).status, 0) << filter_->errorText();
    EXPECT_EQ(asks_, 0);
}

// The maker's server offers a newer release: "Check for Updates" in the Settings window shows the
// offer. It also offers a newer city database: switching its updates on fetches a manifest
// signed by a key not the server's, which installs nothing and says so; once the manifest is
// signed by the server's key, "Check Now" installs the database, and the World map places the
// connect it could not place before.
TEST_F(EndToEndPagesOnDesktop, TheMakersServerOffersAReleaseAndOnlyASignedCountryDatabaseIsInstalled) {
    ASSERT_NO_FATAL_FAILURE(addRule(siteAddress, tolva::Action::allow));
    auto connected = fetch(siteAddress);
    ASSERT_EQ(finished(connected).status, 0) << filter_->errorText();

    publishRelease("99.0.0");
    auto* settings = settingsWindow();
    ASSERT_NE(settings, nullptr);
    auto* check = testing::findShown(settings->contentItem(), "checkForUpdates");
    ASSERT_NE(check, nullptr);
    click(settings, check);
    auto* offer = findNamed(settings->contentItem(), "releaseBlock");
    ASSERT_NE(offer, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return offer->isVisible(); }, ceilingMs))
        << "update state " << static_cast<int>(model().appUpdater().status().state);
    auto* headline = findShownType(offer, "QQuickText");
    ASSERT_NE(headline, nullptr);
    EXPECT_TRUE(headline->property("text").toString().startsWith("Vigila 99.0"))
        << headline->property("text").toString().toStdString();
    bringIntoView(offer);
    savePicture(settings, "updates-1-release-offered");

    const auto installed = home_ / "data" / "Sentora" / "dbip-city-lite.mmdb";
    const auto statusText = [&] {
        auto* status = testing::findShown(settings->contentItem(), "updateRow");
        status = status ? testing::findShown(status, "updateStatus") : nullptr;
        return status ? status->property("text").toString() : QString();
    };
    const tolva::testing::OpensslSigner stranger;
    publishCityDatabase("2024-05", stranger);
    auto* keepCurrent = testing::findShown(testing::findShown(settings->contentItem(), "geoUpdatesToggle"), "switch");
    ASSERT_NE(keepCurrent, nullptr);
    click(settings, keepCurrent);
    ASSERT_TRUE(QTest::qWaitFor([&] { return statusText().contains("wasn’t signed by Vigila"); }, ceilingMs))
        << statusText().toStdString();
    EXPECT_FALSE(std::filesystem::exists(installed));
    const auto country = [&] {
        const auto place = model().geoResolver().resolve(siteAddress);
        return place ? place->country : std::nullopt;
    };
    EXPECT_EQ(country(), std::nullopt);
    bringIntoView(testing::findShown(settings->contentItem(), "updateRow"));
    savePicture(settings, "updates-2-unsigned-database-refused");

    publishCityDatabase("2024-05", *signer_);
    auto* checkNow = testing::findShown(settings->contentItem(), "checkNow");
    ASSERT_NE(checkNow, nullptr);
    click(settings, checkNow);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return model().geoUpdater().status().state == GeoUpdater::Status::State::updated; }, ceilingMs))
        << statusText().toStdString();
    EXPECT_TRUE(std::filesystem::exists(installed));
    EXPECT_EQ(country(), "NZ");
    savePicture(settings, "updates-3-database-installed");

    // The World map draws the connect, placed by the new database, as an arc to New Zealand.
    auto* window = pageShowing(Page::globe, "WorldMapPage");
    ASSERT_NE(window, nullptr);
    WorldMapState* map = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (map = worldMapOf(window->contentItem())) != nullptr; }, ceilingMs));
    const auto placed = [&] {
        return std::ranges::any_of(map->arcs(), [](const GlobeArc& arc) { return arc.id.remote == siteAddress; });
    };
    ASSERT_TRUE(QTest::qWaitFor(placed, ceilingMs));
    savePicture(window, "updates-4-world-map-placed");
}

}  // namespace
}  // namespace sentora
