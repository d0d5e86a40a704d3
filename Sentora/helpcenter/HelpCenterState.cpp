/*
 * Backs the help centre: searches the help index for the typed text and gives QML either the
 * sections to browse or the topics found. A changed query goes through scheduleSearch(), which
 * waits for a pause in typing, then ask() sends it and stores the ids that come back in results_.
 * Opening a topic is left to others through signals, apart from pages, which are also posted to
 * the navigation. Delayed searches need the scheduler and every search needs the index.
 */
#include "helpcenter/HelpCenterState.h"

#include "foundation/Localization.h"
#include "help/HelpCatalog.h"
#include "helpcenter/HelpSections.h"
#include "helpcenter/HelpTopicView.h"
#include "navigation/Navigation.h"
#include "navigation/ShowMeWhere.h"
#include "settings/HelpIndex.h"

namespace sentora {
namespace {

constexpr std::string_view site = tolva::HelpTopic::defaultDocumentationSite;

// Spaces and tabs around the text do not count; line breaks do.
QString trimmed(const QString& text) {
    // Narrows from both ends: " dns " gives "dns", and text that is all blanks ends with start
    // equal to end, which gives an empty string.
    qsizetype start = 0;
    qsizetype end = text.size();
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (start < end && blank(text[start])) ++start;
    while (end > start && blank(text[end - 1])) --end;
    return text.mid(start, end - start);
}

}  // namespace

HelpCenterState::~HelpCenterState() { pending_.cancel(); }

void HelpCenterState::setHelp(HelpIndex* help) {
    // Set once: later services and null are ignored. The two setters below keep the same rule.
    if (help_ || !help) return;
    help_ = help;
    Q_EMIT servicesChanged();
}

void HelpCenterState::setNavigation(Navigation* navigation) {
    if (navigation_ || !navigation) return;
    navigation_ = navigation;
    Q_EMIT servicesChanged();
}

void HelpCenterState::setScheduler(Scheduler* scheduler) {
    if (scheduler_ || !scheduler) return;
    scheduler_ = scheduler;
    Q_EMIT servicesChanged();
}

void HelpCenterState::setQuery(const QString& query) {
    if (query_ == query) return;
    const bool wasBlank = trimmed(query_).isEmpty();
    query_ = query;
    Q_EMIT queryChanged();
    // The view switches between browsing and searching only when blankness flips: "" to "d" does,
    // "d" to "dn" does not, nor does "" to a single space.
    if (wasBlank != trimmed(query_).isEmpty()) Q_EMIT shownChanged();
    scheduleSearch();
}

void HelpCenterState::appear() { scheduleSearch(); }

void HelpCenterState::searchNow() {
    // Drops the waiting search, which would otherwise ask the same thing a second time.
    pending_.cancel();
    ask();
}

void HelpCenterState::scheduleSearch() {
    // Each keystroke replaces the wait before it, so only a pause of searchDelay leads to a
    // search.
    pending_.cancel();
    if (!scheduler_) return;
    QPointer<HelpCenterState> self(this);
    pending_ = scheduler_->after(searchDelay, [self] {
        if (self) self->ask();
    });
}

void HelpCenterState::ask() {
    if (!help_) return;
    // The answer may come after this object is gone, and cancelling pending_ stops only the wait,
    // not a search already sent.
    QPointer<HelpCenterState> self(this);
    const QString searched = query_;
    help_->search(searched.toStdString(), [self, searched](std::vector<std::string> ids) {
        // An answer to a text that has changed since is not the current one.
        if (!self || self->query_ != searched) return;
        // An id the catalogue does not hold has no card.
        std::erase_if(ids, [](const std::string& id) { return !tolva::HelpCatalog::topic(id); });
        // The same ids in the same order leave the view as it is, so nothing is signalled.
        if (ids == self->results_) return;
        self->results_ = std::move(ids);
        Q_EMIT self->shownChanged();
    });
}

QString HelpCenterState::view() const {
    if (trimmed(query_).isEmpty()) return QStringLiteral("browse");
    // results_ keeps the previous answer until a new one is accepted, so the earlier topics stay
    // up while a search is under way.
    return results_.empty() ? QStringLiteral("nothing") : QStringLiteral("results");
}

QVariantList HelpCenterState::results() const {
    QVariantList shown;
    for (const auto& id : results_) {
        if (const auto* topic = tolva::HelpCatalog::topic(id)) shown.append(HelpTopicView::map(*topic, site));
    }
    return shown;
}

QVariantList HelpCenterState::sections() const {
    QVariantList shown;
    for (const auto section : HelpSections::all) {
        QVariantList topics;
        for (const auto* topic : HelpSections::topics(section)) topics.append(HelpTopicView::map(*topic, site));
        shown.append(QVariantMap{{"title", QString::fromStdString(HelpSections::title(section))}, {"topics", topics}});
    }
    return shown;
}

QString HelpCenterState::nothingFound() const {
    return QString::fromStdString(tolva::localizedFormat("Nothing found for “%@”.", {query_.toStdString()}));
}

QString HelpCenterState::docsHome() const { return QString::fromStdString(HelpTopicView::docsHome(site)); }

void HelpCenterState::submit() {
    // Opens the first topic of the last accepted answer; with no results it does nothing.
    if (!results_.empty()) show(QString::fromStdString(results_.front()));
}

void HelpCenterState::show(const QString& topicID) {
    const auto* topic = tolva::HelpCatalog::topic(topicID.toStdString());
    if (!topic) return;
    switch (topic->destination.kind()) {
        case tolva::HelpTopic::Destination::Kind::page:
            // The main window is open before the request, so that it follows it.
            Q_EMIT mainWindowRequested();
            // Without a navigation or scheduler the window is still requested, but no page is
            // pointed out.
            if (navigation_ && scheduler_) ShowMeWhere::post(*topic, *navigation_, *scheduler_);
            break;
        case tolva::HelpTopic::Destination::Kind::settings: Q_EMIT settingsRequested(); break;
        case tolva::HelpTopic::Destination::Kind::menuBar:
        // These topics have no window to open, so showing them does nothing.
        case tolva::HelpTopic::Destination::Kind::prompt: break;
    }
}

void HelpCenterState::learn(const QString& topicID) {
    const auto* topic = tolva::HelpCatalog::topic(topicID.toStdString());
    if (!topic) return;
    // A topic without a documentation address requests nothing.
    if (const auto url = topic->docsURL(site)) Q_EMIT urlRequested(QString::fromStdString(url->string()));
}

}  // namespace sentora
