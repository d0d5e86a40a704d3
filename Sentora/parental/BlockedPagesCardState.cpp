/*
 * Turns the blocked pages, shield and rule services into values that QML binds to, and passes the
 * card's actions on to them. The services are set one by one as properties, and each setter moves
 * the signal connections from the former service to the new one. Their signals are forwarded as
 * listChanged or statesChanged, on which the bindings read the getters again. The getters compute
 * their answer on each call, so they have to cope with a service that is not set or is already
 * destroyed, which QPointer shows as null.
 */
#include "parental/BlockedPagesCardState.h"

#include <QProcess>
#include <QStandardPaths>

#include "foundation/Localization.h"
#include "parental/BlockedPagesService.h"
#include "parental/ShieldService.h"
#include "rules/RuleStore.h"

namespace sentora {
namespace {

// fromStdString() reads UTF-8, so the curly quotes and ellipses of the texts below survive.
QString qt(const std::string& text) { return QString::fromStdString(text); }

QVariantMap row(const char* symbol, const char* tint, const std::string& text, const std::string& button = {}) {
    return {{"symbol", symbol}, {"tint", tint}, {"text", qt(text)}, {"button", qt(button)}};
}

}  // namespace

BlockedPagesService* BlockedPagesCardState::pages() const { return pages_; }
ShieldService* BlockedPagesCardState::shields() const { return shields_; }
RuleStore* BlockedPagesCardState::rules() const { return rules_; }

void BlockedPagesCardState::setPages(BlockedPagesService* pages) {
    if (pages_ == pages) return;
    // Drops just the connections from the former service to this card; without it a replaced
    // service would go on triggering updates here.
    if (pages_) disconnect(pages_, nullptr, this, nullptr);
    pages_ = pages;
    if (pages_) {
        connect(pages_, &BlockedPagesService::pagesChanged, this, &BlockedPagesCardState::listChanged);
        // Connected twice on purpose: the list feeds keys, and whether it is empty decides
        // otherBrowsersShown.
        connect(pages_, &BlockedPagesService::pagesChanged, this, &BlockedPagesCardState::statesChanged);
        connect(pages_, &BlockedPagesService::syncStateChanged, this, &BlockedPagesCardState::statesChanged);
        connect(pages_, &BlockedPagesService::browserChanged, this, &BlockedPagesCardState::statesChanged);
    }
    // A new service may differ in everything it reports, so all bindings are told, not just the
    // property that was set.
    Q_EMIT servicesChanged();
    Q_EMIT listChanged();
    Q_EMIT statesChanged();
}

void BlockedPagesCardState::setShields(ShieldService* shields) {
    if (shields_ == shields) return;
    if (shields_) disconnect(shields_, nullptr, this, nullptr);
    shields_ = shields;
    // safariOnly() is all the card reads from the shields, so this one signal is enough.
    if (shields_) connect(shields_, &ShieldService::choicesChanged, this, &BlockedPagesCardState::statesChanged);
    Q_EMIT servicesChanged();
    Q_EMIT statesChanged();
}

void BlockedPagesCardState::setRules(RuleStore* rules) {
    if (rules_ == rules) return;
    if (rules_) disconnect(rules_, nullptr, this, nullptr);
    rules_ = rules;
    if (rules_) connect(rules_, &RuleStore::appSettingsChanged, this, &BlockedPagesCardState::statesChanged);
    Q_EMIT servicesChanged();
    Q_EMIT statesChanged();
}

QStringList BlockedPagesCardState::keys() const {
    QStringList keys;
    if (pages_) {
        // These strings come back through unblock() when the user removes a page.
        for (const auto& page : pages_->pages()) keys.append(qt(page.key));
    }
    return keys;
}

QVariantMap BlockedPagesCardState::everyAppRow() const {
    using Kind = BlockedPagesService::SyncState::Kind;
    // With no service the default state applies; its kind is unavailable, which leads to the
    // resting sentence at the end.
    const auto state = pages_ ? pages_->syncState() : BlockedPagesService::SyncState{};
    switch (state.kind) {
        case Kind::starting:
            return row(
                "clock", "muted",
                tolva::localized("Every app: not available on this system. Sending the list to Vigila's server\u2026"));
        case Kind::failed:
            return row("exclamationmark.triangle.fill", "warning",
                       tolva::localizedFormat("Every app: not available on this system. %@", {state.failure}));
        case Kind::unavailable: break;
    }
    return row("desktopcomputer", "muted",
               tolva::localized("Every app: not available on this system, which has no page filter for apps. Your "
                                "browser blocks these pages."));
}

// Being installed decides first. Installed with access gives the good row without a button;
// installed without access asks for the right; not installed asks for the extension, even if an
// old report still says allowedOnWebsites.
QVariantMap BlockedPagesCardState::browserRow() const {
    const auto browser = pages_ ? pages_->browser() : BlockedPagesService::BrowserState{};
    if (browser.installed && browser.allowedOnWebsites) {
        return row(
            "checkmark.circle.fill", "good",
            tolva::localized("Browser: on. Also catches clicks inside YouTube and hides the blocked channel\u2019s "
                             "videos from feeds and search."));
    }
    const auto button = tolva::localized("Open the browser's extensions");
    if (browser.installed) {
        return row(
            "exclamationmark.triangle.fill", "warning",
            tolva::localized("Browser: the extension is on but can\u2019t read websites yet. In the browser\u2019s "
                             "add-ons, let \u201CVigila Parental Controls\u201D run on every website."),
            button);
    }
    return row("exclamationmark.triangle.fill", "warning",
               tolva::localized("Browser: add \u201CVigila Parental Controls\u201D to your browser and let it run on "
                                "every website. It also catches clicks inside YouTube and hides the blocked "
                                "channel\u2019s videos."),
               button);
}

bool BlockedPagesCardState::otherBrowsersShown() const {
    // A missing shield service counts as not being in single-browser mode. With one page blocked
    // and no shields set this is true; it turns false once safariOnly() is true or the list is
    // empty.
    return pages_ && pages_->hasPages() && !(shields_ && shields_->safariOnly());
}

bool BlockedPagesCardState::firewallOn() const { return rules_ && rules_->appSettings().firewallEnabled; }

bool BlockedPagesCardState::submit(const QString& draft) {
    // Without a service the draft stays in the field and the note is left as it was.
    if (!pages_) return false;
    const auto typed = draft.toStdString();
    switch (pages_->add(typed)) {
        // An empty note clears the complaint an earlier attempt may have left.
        case BlockedPagesService::AddResult::added: setNote({}); return true;
        case BlockedPagesService::AddResult::alreadyBlocked:
            setNote(qt(tolva::localized("That page is already blocked.")));
            // True although nothing was added: the page is blocked as the user wanted, so the
            // field can be cleared. The refusals below return false and leave the text there to be
            // corrected.
            return true;
        case BlockedPagesService::AddResult::wholeSite:
            setNote(qt(tolva::localizedFormat(
                "That's a whole website. To block all of it in every app, add a Block rule for it in Rules (or ask "
                "Vigila: \u201Cblock %@\u201D).",
                {typed})));
            return false;
        case BlockedPagesService::AddResult::notAPage: break;
    }
    setNote(qt(tolva::localizedFormat("That doesn't look like a web address. Paste the page's address, e.g. %@.",
                                      {std::string(exampleAddress)})));
    return false;
}

void BlockedPagesCardState::unblock(const QString& key) {
    if (pages_) pages_->remove(key.toStdString());
}

void BlockedPagesCardState::turnOnChosenBrowserOnly() {
    // Nothing is emitted here; the card follows when the service's choicesChanged arrives.
    if (shields_) shields_->setSafariOnly(true);
}

void BlockedPagesCardState::refreshBrowser() {
    // The result arrives through browserChanged, so the callback has nothing to do. It must still
    // be callable: IdleBlockedPagesService calls it without a check, and an empty std::function
    // would throw.
    if (pages_) pages_->refreshBrowserState([] {});
}

void BlockedPagesCardState::openBrowserExtensions() {
    // The system's own browser is the one single-browser mode keeps.
    for (const auto* browser : {"firefox-esr", "firefox"}) {
        // The path is empty when the program is not found. The next name is tried then, and also
        // when a found one does not start; if neither starts, nothing happens.
        const auto program = QStandardPaths::findExecutable(browser);
        // Started detached, so the browser does not end with this program.
        if (!program.isEmpty() && QProcess::startDetached(program, {"about:addons"})) return;
    }
}

void BlockedPagesCardState::setNote(QString note) {
    // Setting the same note again emits nothing, so bindings are not run for no change.
    if (note_ == note) return;
    note_ = std::move(note);
    Q_EMIT noteChanged();
}

}  // namespace sentora
