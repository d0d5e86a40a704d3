/*
 * Supplies fixed privacy data for pictures. intel() and clipboard() return small services that
 * answer from what their constructors were given, while fill() pushes capture sessions and a
 * Bluetooth state into a model that already exists. Session times count back from the manual
 * clock, so a picture shows the same ages on each run. Variants are told apart by how their names
 * end.
 */
#include "shell/GuardsSample.h"

#include <string>
#include <vector>

#include "guards/BluetoothVisibility.h"
#include "guards/CaptureWatch.h"
#include "intel/Finding.h"
#include "scheduling/ManualScheduler.h"
#include "shell/AppModel.h"

namespace sentora::GuardsSample {
namespace {

using tolva::CaptureAttribution;
using tolva::CaptureDevice;

// The path is made from the display name, inside a Flatpak's /app tree: "Zoom" becomes
// "/app/bin/Zoom".
tolva::CaptureUser user(std::int32_t pid, const std::string& name, const std::string& id) {
    return {.pid = pid, .bundleID = id, .teamID = "flatpak", .path = "/app/bin/" + name, .name = name};
}

tolva::CaptureSession session(CaptureDevice device, std::optional<tolva::CaptureUser> who,
                              CaptureAttribution attribution, tolva::Date start, std::optional<double> length,
                              tolva::CaptureBytes bytes, std::vector<tolva::CaptureDestination> destinations) {
    auto made = tolva::CaptureSession::opened(tolva::UUID::random(), device, std::move(who), attribution, start);
    // Without a length the end stays as opened() left it, which is how fill() makes the call that
    // is still running. A start 7,400 s ago with a length of 95 ends 7,305 s ago.
    if (length) made.end = start.addingSeconds(*length);
    made.bytes = bytes;
    made.destinations = std::move(destinations);
    return made;
}

// Ordered by total traffic, from 29.7 million bytes for the first host down to 2,700 for the last.
// The last has neither an owner nor a country, so the list also covers a host known by name alone.
std::vector<tolva::CaptureDestination> callDestinations() {
    return {{"zoom.us", "Zoom Video Communications", "US", {8'400'000, 21'300'000}},
            {"eu01web.zoom.us", "Zoom Video Communications", "DE", {2'100'000, 6'900'000}},
            {"cdn.jsdelivr.net", "Cloudflare", "NL", {310'000, 4'200}},
            {"sentry.io", "Functional Software", "US", {2'000, 48'000}},
            {"api.segment.io", "Twilio", "US", {1'200, 16'000}},
            {"telemetry.example.net", std::nullopt, std::nullopt, {300, 2'400}}};
}

Finding finding(const std::string& app, const std::string& host, const std::string& ip, int score,
                tolva::RiskReport::Level level, std::vector<tolva::RiskReport::Factor> factors) {
    Finding made;
    made.host.app = tolva::AppIdentity{.signingID = app, .path = "/usr/bin/" + app};
    // The key is read from the app assigned on the line before, so these two steps cannot be
    // swapped.
    made.host.key = {made.host.app->appKey(), host};
    made.host.host = host;
    made.host.ip = ip;
    made.report.score = score;
    made.report.level = level;
    made.report.factors = std::move(factors);
    return made;
}

// Findings as the risk scoring would make them, without feeds or a clipboard to watch.
class SampleIntel final : public IntelService {
public:
    explicit SampleIntel(std::vector<Finding> findings) : findings_(std::move(findings)) {}
    void start() override {}
    std::vector<Finding> findings(std::size_t limit) override {
        // The cut is made on a copy, so a small limit does not shorten the stored list: a limit of
        // 2 returns the first two findings, and a later limit of 10 still returns all three.
        auto shown = findings_;
        if (shown.size() > limit) shown.resize(limit);
        return shown;
    }
    bool threatDataEnabled() const override { return false; }
    void setThreatDataEnabled(bool) override {}
    void setAutoBlockThreats(bool) override {}
    Status status() const override { return {}; }
    // Nothing is fetched, so the callback runs before this returns; a caller must be ready for
    // that. An empty callback is skipped.
    void refresh(Done done) override {
        if (done) done();
    }
    void scanApps(Done done) override {
        if (done) done();
    }

private:
    std::vector<Finding> findings_;
};

class SampleClipboard final : public ClipboardWatch {
public:
    // The moment is fixed here and does not move, so the change grows older as the clock is
    // advanced.
    explicit SampleClipboard(tolva::Date changed) : changed_(changed) {}
    void start() override {}
    std::optional<tolva::Date> lastChangeAt() const override { return changed_; }
    bool canWatch() const override { return true; }

private:
    tolva::Date changed_;
};

}  // namespace

std::unique_ptr<ClipboardWatch> clipboard(tolva::Date now) {
    return std::make_unique<SampleClipboard>(now.addingSeconds(-240));
}

std::unique_ptr<IntelService> intel(std::string_view variant) {
    if (variant.ends_with("Empty")) return std::make_unique<SampleIntel>(std::vector<Finding>{});
    const tolva::RiskReport::Factor clipboard{
        "clipboard", "Connected within seconds of your clipboard changing", 0.5, {}};
    const tolva::RiskReport::Factor young{"young", "The domain was registered 3 days ago", 1.5, {}};
    const tolva::RiskReport::Factor paste{"heur-paste", "An upload to a paste site", 1, {}};
    const tolva::RiskReport::Factor unusual{"unusual", "A country this app never talked to before", 1, {}};
    using Level = tolva::RiskReport::Level;
    // Listed by falling score (72, 48, 40), because SampleIntel does not sort and a limit simply
    // drops the end of the list. The first two carry the clipboard factor.
    return std::make_unique<SampleIntel>(std::vector<Finding>{
        finding("wallet-helper", "cdn-upd4te.top", "198.51.100.23", 72, Level::high, {young, clipboard}),
        finding("python3", "pastebin.com", "104.20.67.143", 48, Level::elevated, {paste, clipboard}),
        finding("node", "metrics.example.ru", "203.0.113.9", 40, Level::elevated, {unusual}),
    });
}

void fill(AppModel& model, ManualScheduler& clock, std::string_view variant) {
    // Read once, so that the sessions' offsets all count from the same moment.
    const auto now = clock.now();
    const auto zoom = user(4'211, "Zoom", "us.zoom.Zoom");
    // The first list holds the running call, whose camera came on 30 s after its microphone (1,520
    // against 1,490 s ago). The second holds ended sessions, among them one with no known user,
    // paired with the unknown attribution.
    model.capture().showSamples(
        {session(CaptureDevice::microphone, zoom, CaptureAttribution::exact, now.addingSeconds(-1'520), std::nullopt,
                 {10'811'500, 28'266'600}, callDestinations()),
         session(CaptureDevice::camera, zoom, CaptureAttribution::likely, now.addingSeconds(-1'490), std::nullopt,
                 {10'811'500, 28'266'600}, callDestinations())},
        {session(CaptureDevice::camera, user(3'107, "Cheese", "org.gnome.Cheese"), CaptureAttribution::exact,
                 now.addingSeconds(-7'400), 95, {0, 0}, {}),
         session(CaptureDevice::microphone, user(2'950, "Signal", "org.signal.Signal"), CaptureAttribution::exact,
                 now.addingSeconds(-90'000), 1'260, {3'400'000, 3'900'000},
                 {{"chat.signal.org", "Signal Messenger", "US", {3'400'000, 3'900'000}}}),
         session(CaptureDevice::camera, std::nullopt, CaptureAttribution::unknown, now.addingSeconds(-180'000), 12,
                 {0, 0}, {})});

    using Visibility = tolva::AirDropVisibility;
    // At most one of these endings can match. With none of them no sample is shown, and the model
    // keeps the Bluetooth state it had.
    if (variant.ends_with("exposed"))
        model.bluetooth().showSample(Visibility::everyone, tolva::WiFiSecurityLevel::open);
    if (variant.ends_with("everyone")) {
        model.bluetooth().showSample(Visibility::everyone, tolva::WiFiSecurityLevel::strong);
    }
    if (variant.ends_with("paired")) model.bluetooth().showSample(Visibility::contactsOnly);
    if (variant.ends_with("off")) model.bluetooth().showSample(Visibility::off);
}

}  // namespace sentora::GuardsSample
