/*
 * Turns the stores' state, the pointer's input and the clock into pictures of the globe, and runs
 * the connection card over it. Slow inputs go through rebuild, which makes the arcs and marker
 * candidates and then draws; quick ones, such as a drag or a clock tick, go straight to drawFrame.
 * The last frame stays in frame_, and taps and hovers are tested against it. The card needs both
 * the store's selected host and the local cardAnchor_, from which refreshCard derives it again.
 * Services are held by pointers that turn null when their object dies, so they are tested before
 * use.
 */
#include "worldmap/WorldMapState.h"

#include <QIcon>
#include <algorithm>
#include <cmath>

#include "connections/ConnectionStore.h"
#include "foundation/RawValue.h"
#include "geo/Solar.h"
#include "globe/CountryMarkers.h"
#include "globe/GlobeArcs.h"
#include "globe/GlobeCache.h"
#include "globe/GlobeItem.h"
#include "globe/GlobeTheme.h"
#include "kit/AppFont.h"
#include "kit/Flags.h"
#include "kit/QtText.h"
#include "kit/SymbolArtwork.h"
#include "locale/Locale.h"
#include "logos/LogoStore.h"
#include "navigation/Navigation.h"
#include "rules/AppSettings.h"
#include "rules/RuleStore.h"
#include "worldmap/CountryCounter.h"
#include "worldmap/HostTexts.h"
#include "worldmap/MapLayout.h"
#include "worldmap/MapRules.h"

namespace sentora {
namespace {

// Seconds from 1970 to 2001-01-01, the frames' clock's start.
constexpr double referenceDate = 978307200;

}  // namespace

WorldMapState::WorldMapState(QObject* parent) : QObject(parent), cache_(std::make_unique<GlobeCache>()) {}

// Neither a booked frame nor a booked card close may outlive the object; their callbacks also hold
// it through a QPointer and do nothing once it is gone.
WorldMapState::~WorldMapState() {
    nextFrame_.cancel();
    cardClose_.cancel();
}

ConnectionStore* WorldMapState::connections() const { return connections_; }
RuleStore* WorldMapState::rules() const { return rules_; }
LogoStore* WorldMapState::logos() const { return logos_; }
Scheduler* WorldMapState::scheduler() const { return scheduler_; }
Navigation* WorldMapState::navigation() const { return navigation_; }
QObject* WorldMapState::globe() const { return globe_; }
QObject* WorldMapState::fonts() const { return fonts_; }

void WorldMapState::setConnections(ConnectionStore* connections) {
    if (connections_ == connections) return;
    // The handles of the earlier store are cut and forgotten before the new one is taken, or its
    // signals would go on redrawing this globe.
    for (const auto& connection : watched_) disconnect(connection);
    watched_.clear();
    connections_ = connections;
    if (connections_) {
        for (const auto signal : {&ConnectionStore::hostsChanged, &ConnectionStore::uploadSurgesChanged,
                                  &ConnectionStore::countryHostsChanged, &ConnectionStore::filteredHostsChanged}) {
            watched_.push_back(connect(connections_, signal, this, [this] {
                rebuild();
                refreshCard();
            }));
        }
        watched_.push_back(connect(connections_, &ConnectionStore::selectedHostChanged, this, [this] {
            rebuild();
            refreshCard();
        }));
        // This connection comes on top of the redraw above: it passes the signal on so that QML
        // reads hasHosts again.
        watched_.push_back(connect(connections_, &ConnectionStore::hostsChanged, this, &WorldMapState::hostsChanged));
    }
    dropSyntheticEntries();
    Q_EMIT servicesChanged();
    Q_EMIT hostsChanged();
    // Another store can change hasHosts and with it animating, so the frame loop is started or
    // stopped here too.
    motionInputsChanged();
    rebuild();
}

void WorldMapState::setRules(RuleStore* rules) {
    if (rules_ == rules) return;
    if (rules_) disconnect(rules_, nullptr, this, nullptr);
    rules_ = rules;
    if (rules_) {
        // The three signals reach different depths: the app settings hold the home the arcs start
        // from, so they need a rebuild; the filter settings only choose the theme, which drawFrame
        // reads afresh; a changed rule touches the card's texts alone.
        connect(rules_, &RuleStore::appSettingsChanged, this, &WorldMapState::rebuild);
        connect(rules_, &RuleStore::filterSettingsChanged, this, &WorldMapState::drawFrame);
        connect(rules_, &RuleStore::rulesChanged, this, &WorldMapState::refreshCard);
    }
    Q_EMIT servicesChanged();
    rebuild();
}

void WorldMapState::setLogos(LogoStore* logos) {
    if (logos_ == logos) return;
    if (logos_) disconnect(logos_, nullptr, this, nullptr);
    logos_ = logos;
    if (logos_) connect(logos_, &LogoStore::logosChanged, this, &WorldMapState::rebuild);
    Q_EMIT servicesChanged();
    rebuild();
}

void WorldMapState::setNavigation(Navigation* navigation) {
    if (navigation_ == navigation) return;
    navigation_ = navigation;
    Q_EMIT servicesChanged();
}

void WorldMapState::setScheduler(Scheduler* scheduler) {
    if (scheduler_ == scheduler) return;
    // The booked frame belongs to the scheduler being replaced. Left pending, it would also make
    // scheduleFrame return early and book nothing on the new one.
    nextFrame_.cancel();
    scheduler_ = scheduler;
    Q_EMIT servicesChanged();
    motionInputsChanged();
}

void WorldMapState::setGlobe(QObject* globe) {
    if (globe_ == globe) return;
    globe_ = globe;
    Q_EMIT globeChanged();
    motionInputsChanged();
    // Drawn even when nothing animates, so that a new globe item gets a picture at once.
    drawFrame();
}

void WorldMapState::setFonts(QObject* fonts) {
    if (fonts_ == fonts) return;
    fonts_ = fonts;
    Q_EMIT globeChanged();
    drawFrame();
}

void WorldMapState::setPageShown(bool shown) {
    if (pageShown_ == shown) return;
    pageShown_ = shown;
    if (shown) dropSyntheticEntries();
    motionInputsChanged();
}

void WorldMapState::setWindowVisible(bool visible) {
    if (windowVisible_ == visible) return;
    windowVisible_ = visible;
    motionInputsChanged();
}

void WorldMapState::setAppActive(bool active) {
    if (appActive_ == active) return;
    appActive_ = active;
    motionInputsChanged();
}

void WorldMapState::setReduceMotion(bool reduce) {
    if (reduceMotion_ == reduce) return;
    reduceMotion_ = reduce;
    motionInputsChanged();
}

void WorldMapState::setStill(bool still) {
    if (still_ == still) return;
    still_ = still;
    motionInputsChanged();
}

// A globe without hosts does not animate, and without a globe item or a scheduler there is nothing
// to draw on or to wait with.
bool WorldMapState::animating() const {
    return pageShown_ && windowVisible_ && appActive_ && !reduceMotion_ && !still_ && hasHosts() && globe_ &&
           scheduler_;
}

bool WorldMapState::hasHosts() const { return connections_ && !connections_->hosts().empty(); }

void WorldMapState::motionInputsChanged() {
    Q_EMIT motionChanged();
    if (animating()) {
        scheduleFrame();
    } else {
        // Drops the frame already booked, so the loop ends now and not one frame later.
        nextFrame_.cancel();
    }
}

// Clears the store's stress entries, known by their team ID, when the page is in view and at least
// one host carries it. It runs both when the page appears and when the store is set, as either may
// come first.
void WorldMapState::dropSyntheticEntries() {
    if (!connections_ || !pageShown_) return;
    const auto& hosts = connections_->hosts();
    const bool synthetic = std::any_of(hosts.begin(), hosts.end(), [](const HostSummary& host) {
        return host.app->teamID == std::optional<std::string>(std::string(ConnectionStore::syntheticTeam));
    });
    if (synthetic) connections_->clearStress();
}

// Falls back to the system clock without a scheduler, so a frame can be drawn before one is set.
// Unix second 978307260 gives 60 here; drawFrame adds the same offset back to find the sun.
double WorldMapState::now() const {
    const tolva::Date date = scheduler_ ? scheduler_->now() : tolva::Date::now();
    return date.secondsSince1970 - referenceDate;
}

bool WorldMapState::spinning() const {
    const bool autoRotate = rules_ && rules_->appSettings().autoRotate;
    return turning_.spinning(autoRotate, reduceMotion_, focusedCountry_.has_value());
}

void WorldMapState::setFocusedCountry(const QString& country) {
    std::optional<std::string> focus;
    if (!country.isEmpty()) focus = country.toStdString();
    // This early return also keeps rebuild and this setter, which call each other, from going
    // round again for an unchanged focus.
    if (focus == focusedCountry_) return;
    const bool hadFocus = focusedCountry_.has_value();
    focusedCountry_ = focus;
    // Stays empty when the focus is cleared or the country has no row among the filtered hosts;
    // the turning then gets a null target. It is also told whether a focus was there before, which
    // must be read before focusedCountry_ is overwritten.
    std::optional<CountryTally> target;
    if (focus && connections_) {
        const auto rows = connections_->filteredHosts();
        for (auto& tally : CountryTally::tally(rows, {}, tolva::Locale::current())) {
            if (tally.code == *focus) target = std::move(tally);
        }
    }
    const bool autoRotate = rules_ && rules_->appSettings().autoRotate;
    turning_.focusCountry(hadFocus, target ? &*target : nullptr, now(), autoRotate, reduceMotion_);
    Q_EMIT focusedCountryChanged();
    rebuild();
}

// Makes the arcs and candidates from nothing, so without a store both stay empty and the globe is
// drawn bare. The home falls back to the default settings when no rule store is set.
void WorldMapState::rebuild() {
    arcs_.clear();
    candidates_.clear();
    if (connections_) {
        GlobeArcs::Sources sources{.home = rules_ ? rules_->appSettings().home : AppSettings().home};
        sources.surges = connections_->uploadSurges();
        sources.selected = connections_->selectedHost();
        if (logos_) {
            QPointer<LogoStore> logos = logos_;
            sources.logo = [logos](const tolva::Brand& brand) { return logos ? logos->logo(brand) : QImage(); };
            sources.appIcon = [logos](const tolva::AppIdentity& app) {
                return logos ? logos->appIcon(app).pixmap(32, 32).toImage() : QImage();
            };
        }
        const auto shown = connections_->countryHosts();
        arcs_ = GlobeArcs::visibleArcs(shown, sources, *cache_);
        const auto tallies =
            CountryTally::tally(connections_->filteredHosts(), connections_->uploadSurges(), tolva::Locale::current());
        const auto kept = CountryCounter::keptFocus(focusedCountry_, tallies);
        if (kept != focusedCountry_) {
            // Its country is gone: the globe turns by itself again, from where it stands.
            setFocusedCountry({});
            // The setter has already run a whole rebuild with the focus cleared, and drawn it;
            // going on would put the candidates of this older pass over the newer ones.
            return;
        }
        candidates_ = CountryMarkers::candidates(tallies, focusedCountry_);
    }
    drawFrame();
}

void WorldMapState::scheduleFrame() {
    // One booking at a time: a drag or hover draws at once and ends here as well, and without this
    // test each would start a loop of its own beside the running one.
    if (nextFrame_.isPending() || !scheduler_) return;
    QPointer<WorldMapState> self = this;
    nextFrame_ = scheduler_->after(frameInterval, [self] {
        if (self) self->drawFrame();
    });
}

// Builds a whole new frame from the current state, keeps it in frame_ and hands it to the globe
// item. One clock reading serves the turning, the arcs and the sun, so they agree within the
// picture.
void WorldMapState::drawFrame() {
    // Nothing is drawn until setFrameSize has given a width and a height above zero.
    if (size_.isEmpty()) return;
    const double time = now();
    GlobeRenderer frame;
    const auto center = turning_.shownCenter(time, spinning());
    frame.ortho.lat0 = center.lat;
    frame.ortho.lon0 = center.lon;
    frame.ortho.radius = turning_.radius(size_.width(), size_.height());
    frame.ortho.center = {size_.width() / 2, size_.height() / 2};
    frame.arcs = arcs_;
    if (rules_) {
        frame.origin = rules_->appSettings().home.coord;
        const auto& filter = rules_->filterSettings();
        // The kill switch wins over the security level: while it is on, the level has no say in
        // the theme.
        frame.theme = filter.killSwitch ? GlobeTheme::killSwitch : GlobeTheme::of(filter.securityLevel);
    }
    frame.time = time;
    frame.reduceMotion = reduceMotion_;
    frame.sun = tolva::Solar::subsolarPoint(tolva::Date{time + referenceDate});
    if (connections_) {
        frame.selected = connections_->selectedHost();
        // The frame is kept after this call and may outlive the store, so its callback asks
        // through a guarded pointer and answers with no rate once the store is gone.
        QPointer<ConnectionStore> store = connections_;
        frame.liveRates = [store](const HostKey& key) {
            return store ? store->liveRate(key) : std::optional<LiveRate>();
        };
        std::vector<CountryRing::LiveHost> live;
        for (const HostSummary& host : connections_->hosts()) {
            if (const auto rate = connections_->liveRate(host.key)) live.push_back({&host, *rate});
        }
        frame.ring = CountryRing::slices(live, connections_->uploadSurges());
    }
    // A country under the pointer on the ring takes the highlight from the focused one, which gets
    // it back when the pointer leaves.
    if (ringHover_) {
        frame.highlightCountry = ringHover_->code;
    } else {
        frame.highlightCountry = focusedCountry_;
    }
    if (auto* appFont = qobject_cast<AppFont*>(fonts_.data())) {
        QPointer<AppFont> font = appFont;
        frame.fonts = [font](double points, int weight, const QString& design) {
            return font ? font->font(points, weight, design) : QFont();
        };
    }
    frame.symbols = [](std::string_view symbol, const QColor& colour, int pixels) {
        return SymbolArtwork::bundled().render(symbol, pixels, colour, colour);
    };
    // From here on frame_ is the one to read, as the local frame has been moved from. The markers
    // must be placed with this same projection, or they would stand off the globe drawn.
    frame_ = std::move(frame);
    const tolva::Locale locale = tolva::Locale::current();
    overlays_.markers = CountryMarkers::place(candidates_, frame_.ortho, locale);
    overlays_.hover = ringHover_;
    overlays_.locale = locale;
    overlays_.flags = [](const std::string& code) { return Flags().image(text(code)); };
    // The cast gives null for a missing globe or another kind of item; the frame is then still
    // kept and counted, but not shown.
    if (auto* item = qobject_cast<GlobeItem*>(globe_.data())) item->setFrame(frame_, overlays_);
    ++framesDrawn_;
    Q_EMIT framesDrawnChanged();
    // This also starts the loop when the first hosts arrive or the size becomes known, since both
    // lead to a draw without passing through motionInputsChanged.
    if (animating()) scheduleFrame();
}

void WorldMapState::setFrameSize(double width, double height) {
    const QSizeF size(width, height);
    if (size == size_) return;
    size_ = size;
    drawFrame();
    refreshCard();
}

void WorldMapState::tap(double x, double y) {
    if (!connections_) return;
    const auto hit = frame_.hostKey({x, y}, tapTolerance);
    // The anchor is set before the selection, because the store's change signal runs refreshCard,
    // which shows no card without an anchor. The call below covers a host that was already
    // selected without a card.
    cardAnchor_ = hit ? std::optional(QPointF(x, y)) : std::nullopt;
    connections_->setSelectedHost(hit);
    refreshCard();
}

void WorldMapState::hover(double x, double y) {
    auto hovered = CountryRing::hover(frame_, QPointF(x, y));
    // Pointer moves come far more often than the hovered slice changes, so an equal result draws
    // nothing.
    if (hovered == ringHover_) return;
    ringHover_ = std::move(hovered);
    drawFrame();
}

void WorldMapState::leave() {
    if (!ringHover_) return;
    ringHover_.reset();
    drawFrame();
}

void WorldMapState::drag(double dx, double dy) {
    turning_.drag({dx, dy}, frame_.ortho.radius);
    drawFrame();
}

void WorldMapState::endDrag() {
    turning_.endDrag();
    drawFrame();
}

void WorldMapState::magnify(double scale) {
    turning_.magnify(scale);
    drawFrame();
}

void WorldMapState::wheel(double angleDelta) {
    turning_.wheel(angleDelta);
    drawFrame();
}

QPointF WorldMapState::cardPosition() const {
    return cardAnchor_ ? MapLayout::cardTopLeft(*cardAnchor_, size_) : QPointF();
}

// Derives the card from the selection, the anchor and the store. A host selected without an anchor
// gets no card, and a host that leaves the store empties the one shown.
void WorldMapState::refreshCard() {
    QVariantMap card;
    const auto selected = connections_ ? connections_->selectedHost() : std::nullopt;
    const HostSummary* host = selected ? connections_->host(*selected) : nullptr;
    if (cardAnchor_ && host) {
        const tolva::Date date = scheduler_ ? scheduler_->now() : tolva::Date::now();
        card = HostTexts::connectionCard(*host, rules_, date, locale_);
        if (cardHost_ != selected) {
            // Another destination: the decision shown was for the one before.
            cardHost_ = selected;
            cardDecision_.clear();
            cardRuleFailed_ = false;
        }
    }
    // The store's signals come here even when the card's content is the same; comparing first
    // spares QML a needless update.
    if (card == card_) return;
    card_ = std::move(card);
    Q_EMIT cardChanged();
}

// Stores a lasting rule for the selected host and books the card's closing. Any text other than
// "allow" denies. Without a host, a rule store or an open card it does nothing.
void WorldMapState::decideCard(const QString& action) {
    const auto selected = connections_ ? connections_->selectedHost() : std::nullopt;
    const HostSummary* host = selected ? connections_->host(*selected) : nullptr;
    if (!host || !rules_ || card_.isEmpty()) return;
    const tolva::Action chosen = action == QStringLiteral("allow") ? tolva::Action::allow : tolva::Action::deny;
    const tolva::Date date = scheduler_ ? scheduler_->now() : tolva::Date::now();
    const tolva::Rule made = MapRules::rule(*host, chosen, MapRules::hostTarget(*host), date);
    cardRuleFailed_ = !MapRules::store(*rules_, std::span(&made, 1));
    cardDecision_ = action;
    // Emitted directly, since the decision and the failure flag are not part of card_ and
    // refreshCard would see no change.
    Q_EMIT cardChanged();
    if (!scheduler_) return;
    // A second decision within the 1.4 seconds restarts the wait, so the card does not close early
    // on the first one's timer.
    cardClose_.cancel();
    QPointer<WorldMapState> self = this;
    cardClose_ = scheduler_->after(cardCloseDelay, [self] {
        if (self) self->closeCard();
    });
}

void WorldMapState::closeCard() {
    // The anchor goes first, so that a refreshCard set off by the selection's change already finds
    // no card to show.
    cardAnchor_.reset();
    if (connections_) connections_->setSelectedHost(std::nullopt);
    refreshCard();
}

void WorldMapState::investigateCard() {
    const auto selected = connections_ ? connections_->selectedHost() : std::nullopt;
    if (selected) investigateHost(text(selected->appKey), text(selected->remote));
}

QString WorldMapState::headerArrangement(double width, double titleWidth, double toolbarWidth) const {
    return text(std::string(tolva::rawValue(MapLayout::header(width, titleWidth, toolbarWidth))));
}

// Takes the first located host in the store's countryHosts order, so "busiest" rests on that
// order. If no host has a location, the selection stays as it was.
void WorldMapState::pickBusiest(bool withCard) {
    if (!connections_) return;
    for (const HostSummary* host : connections_->countryHosts()) {
        if (!host->geo) continue;
        connections_->setSelectedHost(host->key);
        const auto& coord = host->geo->coord;
        // The projection takes radians, so a latitude of 90 degrees goes in as about 1.571. A
        // point on the far side of the globe is not visible and sets no anchor.
        const auto at = frame_.ortho.project(coord.lat * M_PI / 180, coord.lon * M_PI / 180);
        if (withCard && at.visible) cardAnchor_ = QPointF(at.point.x, at.point.y);
        refreshCard();
        return;
    }
}

void WorldMapState::investigateHost(const QString& appKey, const QString& remote) {
    // A row in QML may name a host the store has dropped since, so the key is looked up again
    // before the navigation is asked to open it.
    if (!navigation_ || !connections_ || !connections_->host({appKey.toStdString(), remote.toStdString()})) return;
    navigation_->investigate(appKey, remote);
}

}  // namespace sentora
