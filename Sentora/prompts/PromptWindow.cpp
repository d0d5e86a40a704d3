/*
 * Keeps the prompt panel's view state in step with the head of the prompt queue. Each change of
 * the queue leads to headChanged, which rebuilds the card, the background facts and the choices
 * only if the head is a different prompt, then starts the countdown. User input changes the stored
 * choices or ends in answer, which hands the finished answer to the queue; the queue's own change
 * signal then brings in the next head. The getters derive what the view shows from this state.
 */
#include "prompts/PromptWindow.h"

#include <QLocale>
#include <cmath>

#include "connections/ConnectionStore.h"
#include "foundation/Localization.h"
#include "geo/GeoResolver.h"
#include "hosts/HostInput.h"
#include "kit/Theme.h"
#include "knowledge/KnowledgeBase.h"
#include "logos/LogoStore.h"
#include "prompts/PromptQueue.h"
#include "prompts/WhyBlockTexts.h"
#include "shields/BrandCatalog.h"

namespace sentora {

namespace {

QString qt(const std::string& text) { return QString::fromStdString(text); }

// Digits and percent sign both follow the user's locale. Handed to the card as the formatter for
// its detail rows.
std::string localePercent(int percent) {
    const QLocale locale;
    return (locale.toString(percent) + locale.percent()).toStdString();
}

const QColor calmGreen{52, 211, 153};
const QColor cautionAmber{251, 191, 36};

}  // namespace

// The queue may already hold prompts when the window is made, and no signal will repeat them, so
// the first head is read here.
PromptWindow::PromptWindow(PromptQueue& queue, Scheduler& scheduler, LogoStore& logos, QObject* parent)
    : QObject(parent), queue_(queue), scheduler_(scheduler), logos_(logos) {
    connect(&queue_, &PromptQueue::itemsChanged, this, &PromptWindow::headChanged);
    headChanged();
}

// The pending tick captures this object directly, without a guard, so it must not outlive it.
PromptWindow::~PromptWindow() { countdownTask_.cancel(); }

void PromptWindow::headChanged() {
    const auto& items = queue_.items();
    if (items.empty()) {
        // The choices stay until the next head resets them.
        countdownTask_.cancel();
        // Forgetting the id makes the next prompt count as a new head.
        headID_.reset();
        card_.reset();
        waiting_ = 0;
        Q_EMIT cardChanged();
        return;
    }
    const auto& head = items.front();
    // The head itself is not waiting: four items give 3.
    waiting_ = static_cast<int>(items.size()) - 1;
    // Only the prompts behind the head changed. The card, the user's choices and the keyboard
    // grace period stay as they are.
    if (headID_ == head.id) {
        Q_EMIT cardChanged();
        return;
    }
    headID_ = head.id;
    deadline_ = head.request.deadline;
    shownAt_ = scheduler_.uptime();
    const auto& flow = head.request.flow;
    PromptCard card{.flow = flow, .country = std::nullopt, .company = std::nullopt, .suggestion = head.suggestion};
    std::optional<tolva::GeoResult> geo;
    // The resolver is reached through the connection store; without one the card has no country,
    // and the brand is looked up by host alone.
    if (const auto* connections = queue_.connections()) geo = connections->geo().resolve(flow.remoteIP);
    if (geo && !card.isLocalAddress()) card.country = geo->country;
    if (auto brand = tolva::BrandCatalog::brand(flow.host(), geo ? geo->asnOrg : std::nullopt))
        card.company = brand->name;
    // Cleared first, so a head without a host or a known entry does not show the previous head's
    // reasons.
    why_.reset();
    observed_.reset();
    if (const auto& host = flow.host()) {
        auto entries = tolva::KnowledgeBase::entriesForHost(tolva::HostInput::normalizedHost(*host));
        if (!entries.empty()) why_ = std::move(entries.front());
        const auto* connections = queue_.connections();
        if (why_ && connections) {
            observed_ = tolva::ObservedTraffic::collect(WhyBlockTexts::observedItems(connections->hosts()), *host);
        }
    }
    scopes_ = offeredScopes(flow);
    card_ = std::move(card);
    scope_ = defaultScope;
    lifetime_ = defaultLifetime;
    lifetimeChosen_ = false;
    Q_EMIT cardChanged();
    // The offered scopes changed with the head too, and with them the scope shown.
    Q_EMIT choicesChanged();
    Q_EMIT headReplaced();
    tick();
}

// The text changes each time a whole second passes; the next change is timed to that moment.
void PromptWindow::tick() {
    countdownTask_.cancel();
    const double left = deadline_.secondsSince(scheduler_.now());
    if (const QString text = qt(PromptCard::countdownText(left)); text != countdownText_) {
        countdownText_ = text;
        Q_EMIT countdownChanged();
    }
    if (left <= 0) return;
    const double tolerance = PromptCard::countdownTolerance;
    // With 7.3 seconds left and a small tolerance, the next whole second is 7, so the timer runs
    // for 0.3 seconds less the tolerance. It then finds 7 seconds plus the tolerance left, and the
    // following wait is one full second. Taking the tolerance off inside the rounding is what
    // prevents a second, almost immediate tick at the same boundary.
    const double untilNextSecond = left - (std::ceil(left - tolerance) - 1);
    countdownTask_ = scheduler_.after(std::max(0.0, untilNextSecond - tolerance), [this] { tick(); });
}

void PromptWindow::answer(tolva::Action action) {
    if (!card_) return;
    // A name server blocked for good would silently break every later look-up of the app: unless
    // the user chose how long, such a block holds for this connection only.
    const bool blocksLookups = action == tolva::Action::deny && card_->isNameLookup();
    // Picking "Always" by hand counts as a choice and is kept; the untouched default becomes once
    // for such a block.
    const auto lifetime = blocksLookups && !lifetimeChosen_ ? LifetimeChoice::once : lifetime_;
    // The answer is built from the card before the queue takes its head. Taking it signals
    // headChanged, which replaces or clears card_ while this call is still running.
    queue_.answer(promptAnswer(action, scope_, lifetime, card_->flow));
}

// A prompt shown at uptime 100.0 ignores a key at 100.3 and accepts one at 100.5. The allow and
// block calls do not pass through this check.
bool PromptWindow::keysAnswer() const { return card_ && scheduler_.uptime() - shownAt_ >= keyboardGrace; }

void PromptWindow::pressReturn() {
    if (keysAnswer()) answer(leansBlock() ? tolva::Action::deny : tolva::Action::allow);
}

void PromptWindow::pressBlockKey() {
    if (keysAnswer()) block();
}

void PromptWindow::chooseScope(int index) {
    // Checked while still signed: a negative index would become a huge one in the cast below.
    if (index < 0 || index >= static_cast<int>(scopes_.size())) return;
    setChoices(scopes_[static_cast<std::size_t>(index)], lifetime_);
}

void PromptWindow::chooseLifetime(int index) {
    const auto all = tolva::allCases<LifetimeChoice>();
    if (index < 0 || index >= static_cast<int>(all.size())) return;
    // Set before setChoices, which returns early when nothing changes: choosing the "Always"
    // already shown must still count as the user's decision.
    lifetimeChosen_ = true;
    setChoices(scope_, all[static_cast<std::size_t>(index)]);
}

void PromptWindow::setChoices(ScopeChoice scope, LifetimeChoice lifetime) {
    if (scope == scope_ && lifetime == lifetime_) return;
    scope_ = scope;
    lifetime_ = lifetime;
    Q_EMIT choicesChanged();
}

QObject* PromptWindow::logos() const { return &logos_; }

// Like the other text getters, gives an empty string while there is no card, so the view can read
// it at any time.
QString PromptWindow::appPath() const { return card_ ? qt(card_->flow.app.path) : QString(); }

QString PromptWindow::title() const { return card_ ? qt(card_->title()) : QString(); }
QString PromptWindow::hostText() const { return card_ ? qt(card_->hostText()) : QString(); }
QString PromptWindow::country() const { return card_ ? qt(card_->country.value_or("")) : QString(); }

QString PromptWindow::destinationLine() const { return card_ ? qt(card_->destinationLine().value_or("")) : QString(); }

QString PromptWindow::badgeText() const { return card_ ? qt(PromptCard::badgeText(card_->badge())) : QString(); }

QString PromptWindow::badgeSymbol() const {
    if (!card_) return {};
    switch (card_->badge()) {
        case PromptCard::Badge::modified: return "exclamationmark.triangle.fill";
        case PromptCard::Badge::unverified: return "questionmark.app";
        case PromptCard::Badge::none: break;
    }
    return {};
}

QColor PromptWindow::badgeColor() const {
    // Amber is also returned when there is no badge or no card; badgeSymbol is empty then.
    return card_ && card_->badge() == PromptCard::Badge::modified ? theme::danger : cautionAmber;
}

QString PromptWindow::suggestionText() const { return card_ ? qt(card_->suggestionText().value_or("")) : QString(); }

// Uses the same test as pressReturn, so the tint agrees with the action the Return key takes.
QColor PromptWindow::suggestionTint() const { return leansBlock() ? theme::danger : calmGreen; }

QString PromptWindow::waitingText() const { return qt(PromptCard::waitingText(waiting_)); }

QVariantList PromptWindow::detailRows() const {
    QVariantList rows;
    if (!card_) return rows;
    for (const auto& row : card_->detailRows(&localePercent))
        rows.push_back(QVariantMap{{"label", qt(row.label)}, {"value", qt(row.value)}});
    return rows;
}

// Optional parts are left out of the map rather than inserted empty, so a reader has to test for
// the key. "seen" and "findings" come together, as do "source" and "sourceURL".
QVariantMap PromptWindow::why() const {
    if (!why_) return {};
    const auto texts = [](const std::vector<std::string>& lines) {
        QStringList list;
        for (const auto& line : lines) list.append(qt(line));
        return list;
    };
    QVariantMap shown{{"title", qt(why_->title)}, {"summary", qt(why_->summary)}, {"sends", texts(why_->sends)}};
    if (why_->whyBlock) shown.insert("whyBlock", qt(*why_->whyBlock));
    if (why_->ifBlocked) shown.insert("ifBlocked", qt(*why_->ifBlocked));
    if (observed_) {
        shown.insert("seen", qt(WhyBlockTexts::trafficSentence(*observed_)));
        shown.insert("findings", texts(observed_->findings));
    }
    if (why_->source) {
        shown.insert("source", qt(WhyBlockTexts::sourceLabel(*why_->source)));
        shown.insert("sourceURL", qt(why_->source->string()));
    }
    return shown;
}

QStringList PromptWindow::scopeLabels() const {
    QStringList labels;
    // Same order as scopes_, because chooseScope uses the picker's index directly in that list.
    for (const auto scope : scopes_) labels << qt(label(scope));
    return labels;
}

int PromptWindow::scopeIndex() const {
    // With the default host scope on a nameless flow, scopes_ is ip and any, the scope shown is ip
    // and the index 0. An empty list also gives 0, as begin and end are equal.
    const auto shown = effectiveScope(scope_, scopes_);
    return static_cast<int>(std::ranges::find(scopes_, shown) - scopes_.begin());
}

QStringList PromptWindow::lifetimeLabels() const {
    QStringList labels;
    // This order must match the enum's numeric values: lifetimeIndex is a plain cast, while
    // chooseLifetime indexes this list.
    for (const auto lifetime : tolva::allCases<LifetimeChoice>()) labels << qt(label(lifetime));
    return labels;
}

QString PromptWindow::optionsHelp() const {
    // Takes the scope as shown, not as stored, so the help describes what the picker displays.
    return qt(PromptCard::optionsHelp(lifetime_, effectiveScope(scope_, scopes_)));
}

}  // namespace sentora
