#pragma once

#include <QtQml/qqmlregistration.h>
#include <QLocale>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QSizeF>
#include <QVariantMap>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "connections/HostKey.h"
#include "globe/CountryRing.h"
#include "globe/GlobeArc.h"
#include "globe/GlobeOverlays.h"
#include "globe/GlobeRenderer.h"
#include "globe/GlobeTurning.h"
#include "scheduling/Scheduler.h"

namespace sentora {

class ConnectionStore;
class GlobeCache;
class LogoStore;
class Navigation;
class RuleStore;

// The world map page for QML: the globe's view (where it looks, how large, what it draws) and
// the frames it draws, at most 24 a second and only while the page, its window and the
// application are in view and motion is allowed; the pointer on the globe (tap, drag, pinch,
// Ctrl+wheel, hover over the ring); the focused country; the connection card of a tapped
// destination; the investigation sheet is the navigation's to open. The filters and the selection
// are the connection store's. Frames go to the `GlobeItem` given as `globe`.
class WorldMapState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(sentora::ConnectionStore* connections READ connections WRITE setConnections NOTIFY servicesChanged)
    Q_PROPERTY(sentora::RuleStore* rules READ rules WRITE setRules NOTIFY servicesChanged)
    Q_PROPERTY(sentora::LogoStore* logos READ logos WRITE setLogos NOTIFY servicesChanged)
    Q_PROPERTY(sentora::Scheduler* scheduler READ scheduler WRITE setScheduler NOTIFY servicesChanged)
    Q_PROPERTY(sentora::Navigation* navigation READ navigation WRITE setNavigation NOTIFY servicesChanged)
    Q_MOC_INCLUDE("connections/ConnectionStore.h")
    Q_MOC_INCLUDE("logos/LogoStore.h")
    Q_MOC_INCLUDE("navigation/Navigation.h")
    Q_MOC_INCLUDE("rules/RuleStore.h")
    Q_PROPERTY(QObject* globe READ globe WRITE setGlobe NOTIFY globeChanged)
    // The application's fonts (the kit's AppFont), for the pins' initials and labels.
    Q_PROPERTY(QObject* fonts READ fonts WRITE setFonts NOTIFY globeChanged)
    // What keeps the globe still: the page hidden, its window not on screen, the application in
    // the background, Reduce Motion, a still picture.
    Q_PROPERTY(bool pageShown READ pageShown WRITE setPageShown NOTIFY motionChanged)
    Q_PROPERTY(bool windowVisible READ windowVisible WRITE setWindowVisible NOTIFY motionChanged)
    Q_PROPERTY(bool appActive READ appActive WRITE setAppActive NOTIFY motionChanged)
    Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY motionChanged)
    Q_PROPERTY(bool still READ still WRITE setStill NOTIFY motionChanged)
    Q_PROPERTY(bool animating READ animating NOTIFY motionChanged)
    Q_PROPERTY(bool hasHosts READ hasHosts NOTIFY hostsChanged)
    Q_PROPERTY(QString focusedCountry READ focusedCountry WRITE setFocusedCountry NOTIFY focusedCountryChanged)
    // The connection card of the tapped destination, or an empty map; where it opens; what was
    // decided on it ("allow", "deny" or "") and whether storing that rule failed.
    Q_PROPERTY(QVariantMap card READ card NOTIFY cardChanged)
    Q_PROPERTY(QPointF cardPosition READ cardPosition NOTIFY cardChanged)
    Q_PROPERTY(QString cardDecision READ cardDecision NOTIFY cardChanged)
    Q_PROPERTY(bool cardRuleFailed READ cardRuleFailed NOTIFY cardChanged)
    Q_PROPERTY(int framesDrawn READ framesDrawn NOTIFY framesDrawnChanged)

public:
    static constexpr double frameInterval = 1.0 / 24;
    static constexpr double tapTolerance = 12;
    static constexpr double cardCloseDelay = 1.4;

    explicit WorldMapState(QObject* parent = nullptr);
    ~WorldMapState() override;

    ConnectionStore* connections() const;
    void setConnections(ConnectionStore* connections);
    RuleStore* rules() const;
    void setRules(RuleStore* rules);
    LogoStore* logos() const;
    void setLogos(LogoStore* logos);
    Scheduler* scheduler() const;
    void setScheduler(Scheduler* scheduler);
    Navigation* navigation() const;
    void setNavigation(Navigation* navigation);
    QObject* globe() const;
    void setGlobe(QObject* globe);
    QObject* fonts() const;
    void setFonts(QObject* fonts);

    bool pageShown() const { return pageShown_; }
    void setPageShown(bool shown);
    bool windowVisible() const { return windowVisible_; }
    void setWindowVisible(bool visible);
    bool appActive() const { return appActive_; }
    void setAppActive(bool active);
    bool reduceMotion() const { return reduceMotion_; }
    void setReduceMotion(bool reduce);
    bool still() const { return still_; }
    void setStill(bool still);
    bool animating() const;
    bool hasHosts() const;
    QString focusedCountry() const { return QString::fromStdString(focusedCountry_.value_or("")); }
    void setFocusedCountry(const QString& country);
    QVariantMap card() const { return card_; }
    QPointF cardPosition() const;
    QString cardDecision() const { return cardDecision_; }
    bool cardRuleFailed() const { return cardRuleFailed_; }
    int framesDrawn() const { return framesDrawn_; }

    // The globe's frame in points.
    Q_INVOKABLE void setFrameSize(double width, double height);
    // A tap picks the destination under it, or clears the selection on empty globe.
    Q_INVOKABLE void tap(double x, double y);
    // The pointer over the globe, for the ring's hover; `leave` when it left.
    Q_INVOKABLE void hover(double x, double y);
    Q_INVOKABLE void leave();
    Q_INVOKABLE void drag(double dx, double dy);
    Q_INVOKABLE void endDrag();
    Q_INVOKABLE void magnify(double scale);
    Q_INVOKABLE void wheel(double angleDelta);
    // "allow" or "deny" from the connection card: a rule for good, then the card closes.
    Q_INVOKABLE void decideCard(const QString& action);
    Q_INVOKABLE void closeCard();
    Q_INVOKABLE void investigateCard();
    // Opens the investigation sheet of the destination.
    Q_INVOKABLE void investigateHost(const QString& appKey, const QString& remote);
    // "oneRow", "twoRows" or "compact" (MapLayout::header).
    Q_INVOKABLE QString headerArrangement(double width, double titleWidth, double toolbarWidth) const;
    // For still pictures: picks the busiest located destination, with its connection card.
    Q_INVOKABLE void pickBusiest(bool withCard);

    // For tests and the globe item: the frame last drawn and what is drawn over it.
    const GlobeRenderer& frame() const { return frame_; }
    const GlobeOverlays& overlays() const { return overlays_; }
    const std::vector<GlobeArc>& arcs() const { return arcs_; }
    const GlobeTurning& turning() const { return turning_; }

Q_SIGNALS:
    void servicesChanged();
    void globeChanged();
    void motionChanged();
    void hostsChanged();
    void focusedCountryChanged();
    void cardChanged();
    void framesDrawnChanged();

private:
    // The frame's time: seconds since 2001-01-01 UTC.
    double now() const;
    // What changes only with the store, the settings and the focus: the arcs and the markers'
    // candidates, made again when they change.
    void rebuild();
    // Draws one frame now; schedules the next while the globe moves.
    void drawFrame();
    void scheduleFrame();
    void motionInputsChanged();
    void refreshCard();
    bool spinning() const;
    void dropSyntheticEntries();

    QPointer<ConnectionStore> connections_;
    QPointer<RuleStore> rules_;
    QPointer<LogoStore> logos_;
    QPointer<Scheduler> scheduler_;
    QPointer<Navigation> navigation_;
    QPointer<QObject> globe_;
    QPointer<QObject> fonts_;
    std::vector<QMetaObject::Connection> watched_;

    bool pageShown_ = true;
    bool windowVisible_ = true;
    bool appActive_ = true;
    bool reduceMotion_ = false;
    bool still_ = false;
    ScheduledTask nextFrame_;

    QSizeF size_;
    GlobeTurning turning_;
    std::optional<std::string> focusedCountry_;
    std::optional<CountryRing::Hover> ringHover_;
    // The arcs' points, kept while the page lives (the land's dots are the globe item's).
    std::unique_ptr<GlobeCache> cache_;
    std::vector<GlobeArc> arcs_;
    std::vector<CountryTally> candidates_;
    GlobeRenderer frame_;
    GlobeOverlays overlays_;
    int framesDrawn_ = 0;

    std::optional<QPointF> cardAnchor_;
    std::optional<HostKey> cardHost_;
    QVariantMap card_;
    QString cardDecision_;
    bool cardRuleFailed_ = false;
    ScheduledTask cardClose_;
    QLocale locale_;
};

}  // namespace sentora
