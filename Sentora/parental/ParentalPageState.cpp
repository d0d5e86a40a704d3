/*
 * Gathers what the shield service, rule store, firewall and scheduler know into values a QML page
 * can bind to, and passes the page's switches on to them. It caches no value: a getter reads the
 * services afresh, and their signals are forwarded as this object's own change signals. The four
 * services are set separately and may be absent, so getters fall back to false or empty values and
 * switches do nothing. A switch emits nothing itself; the page follows once the service reports
 * the change.
 */
#include "parental/ParentalPageState.h"

#include <QVariantMap>

#include "firewall/Firewall.h"
#include "foundation/Localization.h"
#include "locale/Locale.h"
#include "parental/ShieldLook.h"
#include "parental/ShieldService.h"
#include "parental/ShieldTileText.h"
#include "rules/RuleStore.h"
#include "scheduling/Scheduler.h"

namespace sentora {
namespace {

QString qt(const std::string& text) { return QString::fromStdString(text); }

// Hits are kept per rule, so the shield's rule ID is the key. A shield with no usage entry yet
// counts as 0.
std::int64_t blockedInTotal(const RuleStore* rules, tolva::Shield shield) {
    if (!rules) return 0;
    const auto found = rules->usage().find(tolva::Shields::ruleID(shield));
    return found == rules->usage().end() ? 0 : found->second.hits;
}

}  // namespace

// The services are held by QPointer, which turns null when the object is destroyed, so these
// getters can return null even after a service was set.
ShieldService* ParentalPageState::shields() const { return shields_; }
RuleStore* ParentalPageState::rules() const { return rules_; }
Firewall* ParentalPageState::firewall() const { return firewall_; }
Scheduler* ParentalPageState::scheduler() const { return scheduler_; }

void ParentalPageState::setShields(ShieldService* shields) {
    if (shields_ == shields) return;
    // Drops every connection from the old service to this object; otherwise it would go on
    // refreshing the page after being replaced.
    if (shields_) disconnect(shields_, nullptr, this, nullptr);
    shields_ = shields;
    if (shields_) {
        connect(shields_, &ShieldService::statusChanged, this, &ParentalPageState::tilesChanged);
        connect(shields_, &ShieldService::updatingChanged, this, &ParentalPageState::tilesChanged);
        connect(shields_, &ShieldService::choicesChanged, this, &ParentalPageState::tilesChanged);
        // The choices are wired twice because two sets of values read them: the "on" field of the
        // tiles, and the childSafetyOn and safariOnly properties.
        connect(shields_, &ShieldService::choicesChanged, this, &ParentalPageState::choicesChanged);
        connect(shields_, &ShieldService::lastErrorChanged, this, &ParentalPageState::lastErrorChanged);
    }
    everythingChanged();
}

void ParentalPageState::setRules(RuleStore* rules) {
    if (rules_ == rules) return;
    if (rules_) disconnect(rules_, nullptr, this, nullptr);
    rules_ = rules;
    if (rules_) {
        connect(rules_, &RuleStore::appSettingsChanged, this, &ParentalPageState::pausedChanged);
        connect(rules_, &RuleStore::usageChanged, this, &ParentalPageState::tilesChanged);
    }
    everythingChanged();
}

void ParentalPageState::setFirewall(Firewall* firewall) {
    if (firewall_ == firewall) return;
    if (firewall_) disconnect(firewall_, nullptr, this, nullptr);
    firewall_ = firewall;
    if (firewall_) connect(firewall_, &Firewall::busyChanged, this, &ParentalPageState::busyChanged);
    everythingChanged();
}

// Only the scheduler's now() is read, at the moment tiles() runs, so there is no signal to connect
// or drop here.
void ParentalPageState::setScheduler(Scheduler* scheduler) {
    if (scheduler_ == scheduler) return;
    scheduler_ = scheduler;
    everythingChanged();
}

// The setters call this after storing and wiring the new pointer, because bindings may read the
// getters again while a signal is being emitted.
void ParentalPageState::everythingChanged() {
    Q_EMIT servicesChanged();
    Q_EMIT pausedChanged();
    Q_EMIT busyChanged();
    Q_EMIT choicesChanged();
    Q_EMIT tilesChanged();
    Q_EMIT lastErrorChanged();
}

// Without a rule store this is false, so the page does not show protection as off before it knows.
bool ParentalPageState::paused() const { return rules_ && !rules_->appSettings().firewallEnabled; }

bool ParentalPageState::busy() const { return firewall_ && firewall_->busy(); }

bool ParentalPageState::childSafetyOn() const { return shields_ && shields_->childSafetyOn(); }

bool ParentalPageState::safariOnly() const { return shields_ && shields_->safariOnly(); }

QVariantList ParentalPageState::tiles() const {
    QVariantList tiles;
    if (!shields_) return tiles;
    // Time and locale are read once before the loop, so all tiles of one call are worded for the
    // same moment and language.
    const auto now = scheduler_ ? scheduler_->now() : tolva::Date::now();
    const auto locale = tolva::Locale::current();
    for (const auto shield : tolva::allCases<tolva::Shield>()) {
        const auto& status = shields_->status();
        const auto found = status.find(shield);
        const bool on = shields_->isOn(shield);
        // A shield without a status entry, such as one that was not enabled in the last load,
        // passes a null status; the text is then made from the other inputs.
        const auto lines = ShieldTileText::lines(on, found == status.end() ? nullptr : &found->second,
                                                 shields_->updating(), blockedInTotal(rules_, shield), now, locale);
        // The raw value is the tile's identity: the page hands the same string back to
        // setShield(), which parses it. The length is passed along because a string view need not
        // end in a zero byte.
        const auto raw = tolva::rawValue(shield);
        tiles.append(QVariantMap{{"shield", QString::fromUtf8(raw.data(), static_cast<qsizetype>(raw.size()))},
                                 {"name", qt(tolva::Shields::displayName(shield))},
                                 {"blurb", qt(ShieldLook::blurb(shield))},
                                 {"symbol", ShieldLook::symbol(shield)},
                                 {"glow", QVariant::fromValue(ShieldLook::glowColor(shield))},
                                 {"on", on},
                                 {"blocked", qt(lines.blocked.value_or(""))},
                                 {"list", qt(lines.list.value_or(""))},
                                 {"spinner", lines.spinner},
                                 {"failedNote", lines.failedNote}});
    }
    return tiles;
}

QString ParentalPageState::lastError() const {
    return shields_ && shields_->lastError() ? qt(*shields_->lastError()) : QString();
}

// A source used by two shields gives two rows, since each row carries its shield's symbol. A
// shield with a curated list gets one more row after its sources, with an empty homepage.
QVariantList ParentalPageState::sources() const {
    QVariantList rows;
    for (const auto shield : tolva::allCases<tolva::Shield>()) {
        for (const auto& source : tolva::Shields::sources(shield)) {
            rows.append(QVariantMap{{"symbol", ShieldLook::symbol(shield)},
                                    {"name", qt(source.name)},
                                    {"licence", qt(source.licence)},
                                    {"homepage", qt(source.homepage)}});
        }
        if (tolva::Shields::curatedListName(shield)) {
            rows.append(QVariantMap{{"symbol", ShieldLook::symbol(shield)},
                                    {"name", qt(tolva::localized("Morvane curated gaming list"))},
                                    {"licence", qt(tolva::localized("Built into Vigila"))},
                                    {"homepage", QString()}});
        }
    }
    return rows;
}

// A string that matches no shield's raw value is ignored.
void ParentalPageState::setShield(const QString& shield, bool on) {
    const auto parsed = tolva::fromRawValue<tolva::Shield>(shield.toStdString());
    if (shields_ && parsed) shields_->setShield(*parsed, on);
}

void ParentalPageState::setChildSafety(bool on) {
    if (shields_) shields_->setChildSafety(on);
}

void ParentalPageState::setSafariOnly(bool on) {
    if (shields_) shields_->setSafariOnly(on);
}

void ParentalPageState::turnProtectionOn() {
    if (firewall_) firewall_->setFirewallEnabled(true);
}

}  // namespace sentora
