#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "activity/ActivityColumns.h"
#include "activity/ActivityFilter.h"
#include "activity/ActivityRows.h"
#include "activity/ActivitySort.h"
#include "activity/TableSelection.h"
#include "history/HistorySearch.h"
#include "scheduling/OncePerTick.h"

class QSettings;

namespace sentora {

class ConnectionStore;
class Navigation;
class RuleStore;
class ShieldService;

// The Activity page for QML: the search, the stored layout, the rows of the card list (with
// their section headers) and of the table, the table's sort and columns, and the page's actions.
// It shows the connection store's destinations, with reasons read from the rule store and the
// shield lists; "show on globe" asks the navigation for the globe.
// Rows are refreshed whenever the store's summaries, the search, the layout or the sort change; a
// refresh tells the views only of the rows whose summary changed, and a row's texts are made when a
// view asks for them. Under traffic the store's batches come twice a second: the first after a
// quiet second shows at once, later ones wait for the store's next second, so the page draws a
// frame a second with the heartbeats rather than one a batch.
class ActivityPageState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(sentora::ConnectionStore* connections READ connections WRITE setConnections NOTIFY servicesChanged)
    Q_PROPERTY(sentora::RuleStore* rules READ rules WRITE setRules NOTIFY servicesChanged)
    Q_PROPERTY(sentora::ShieldService* shields READ shields WRITE setShields NOTIFY servicesChanged)
    Q_PROPERTY(sentora::Navigation* navigation READ navigation WRITE setNavigation NOTIFY servicesChanged)
    Q_MOC_INCLUDE("connections/ConnectionStore.h")
    Q_MOC_INCLUDE("navigation/Navigation.h")
    Q_MOC_INCLUDE("parental/ShieldService.h")
    Q_MOC_INCLUDE("rules/RuleStore.h")
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY searchChanged)
    Q_PROPERTY(QString layout READ layout WRITE setLayout NOTIFY layoutChanged)
    // "empty" (no summaries at all), "noMatch", "cards" or "table".
    Q_PROPERTY(QString content READ content NOTIFY rowsChanged)
    Q_PROPERTY(bool hasHosts READ hasHosts NOTIFY rowsChanged)
    Q_PROPERTY(bool askEnabled READ askEnabled NOTIFY searchChanged)
    Q_PROPERTY(QString noMatchMessage READ noMatchMessage NOTIFY searchChanged)
    Q_PROPERTY(QObject* cards READ cards CONSTANT)
    Q_PROPERTY(QObject* table READ table CONSTANT)
    Q_PROPERTY(QVariantList columns READ columns NOTIFY columnsChanged)
    Q_PROPERTY(QVariantList allColumns READ allColumns NOTIFY columnsChanged)
    Q_PROPERTY(QString sortColumn READ sortColumn NOTIFY sortChanged)
    Q_PROPERTY(bool sortAscending READ sortAscending NOTIFY sortChanged)
    // The history question last asked, for its answer card: `question`, `answered` (false when
    // the connection history is not kept), `summary` and `apps` ({name, known, hosts, sent,
    // received}); empty without a question.
    Q_PROPERTY(QVariantMap history READ history NOTIFY historyChanged)
    // Flow events that never reached the store, in a sentence; empty while none was lost.
    Q_PROPERTY(QString lostText READ lostText NOTIFY lostChanged)

public:
    // Stored choices go to the application's settings.
    explicit ActivityPageState(QObject* parent = nullptr);
    ActivityPageState(std::unique_ptr<QSettings> settings, QObject* parent = nullptr);
    ~ActivityPageState() override;

    ConnectionStore* connections() const;
    void setConnections(ConnectionStore* connections);
    RuleStore* rules() const;
    void setRules(RuleStore* rules);
    ShieldService* shields() const;
    void setShields(ShieldService* shields);
    Navigation* navigation() const;
    void setNavigation(Navigation* navigation);
    QString search() const { return search_; }
    void setSearch(const QString& search);
    QString layout() const;
    void setLayout(const QString& layout);

    QString content() const { return content_; }
    bool hasHosts() const { return hasHosts_; }
    bool askEnabled() const;
    QString noMatchMessage() const;
    QObject* cards() { return &cards_; }
    QObject* table() { return &table_; }
    const ActivityRows& cardRows() const { return cards_; }
    const ActivityRows& tableRows() const { return table_; }
    QVariantList columns() const;
    QVariantList allColumns() const;
    QString sortColumn() const;
    bool sortAscending() const;
    QVariantMap history() const;
    QString lostText() const;

    Q_INVOKABLE void clear();
    Q_INVOKABLE void sortBy(const QString& column);
    Q_INVOKABLE void setColumnShown(const QString& column, bool shown);
    Q_INVOKABLE void moveColumn(const QString& column, int position);
    Q_INVOKABLE void resizeColumn(const QString& column, double width);
    // The room the table's columns have: they narrow to fit it where they can.
    Q_INVOKABLE void setTableWidth(double width);
    // A click on a table row: "only", "toggle" (Ctrl) or "extend" (Shift).
    Q_INVOKABLE void select(const QString& appKey, const QString& remote, const QString& click);
    // A right-click on a row: the host menu then acts on the table's selection when the row is
    // part of it, else on that row alone.
    Q_INVOKABLE void openMenu(const QString& appKey, const QString& remote);
    // The facts of a card's destination ({label, value} maps), made when the card opens: a row
    // holding them for every destination weighed as much as the rest of the row.
    Q_INVOKABLE QVariantList factsOf(const QString& appKey, const QString& remote) const;
    // The menu's entries. A rule per summary: "denyHost", "allowHost" or "blockIPForAllApps".
    Q_INVOKABLE void addRule(const QString& entry);
    Q_INVOKABLE void showOnGlobe();
    Q_INVOKABLE void investigate();
    // Asks the trimmed search as a question about the stored traffic; an answer clears the search.
    Q_INVOKABLE void askHistory();
    Q_INVOKABLE void closeHistory();
    // A still picture's answer: `apps` apps, those of the page's destinations first, each with a
    // share of the traffic.
    Q_INVOKABLE void showSampleHistory(const QString& question, int apps);
    // The layout for this page only, not stored (a snapshot's table).
    Q_INVOKABLE void showLayout(const QString& layout);
    // The first destination row of the cards whose verdict is `verdict` ("" for any), or nothing.
    Q_INVOKABLE QVariant firstRow(const QString& verdict) const;

Q_SIGNALS:
    void lostChanged();
    void servicesChanged();
    void searchChanged();
    void layoutChanged();
    void rowsChanged();
    void columnsChanged();
    void sortChanged();
    void historyChanged();

private:
    void refresh();
    void storeColumns();
    void chooseLayout(ActivityFilter::Layout layout);
    std::vector<HostKey> tableKeys() const;
    // The summaries of the menu's keys that the store still holds, in order.
    std::vector<HostSummary> menuHosts() const;
    struct RowContext;
    // The texts of a destination's row, from its summary in the store.
    std::optional<ActivityRow::Texts> textsOf(const HostKey& key) const;
    ActivityRow::Texts textsOf(const HostSummary& summary, RowContext& context) const;
    // The rules, the kill switch or the shields changed: every row's reasons may have.
    void remakeRows();

    // What a row's texts depend on beyond its summary; the views ask again for every row when it
    // changes.
    struct RowInputs {
        std::string locale;
        std::string numbers;  // the locale counts are written in
        std::string timeZone;
        std::optional<tolva::Date> today;
        friend bool operator==(const RowInputs&, const RowInputs&) = default;
    };
    QPointer<ConnectionStore> connections_;
    QPointer<RuleStore> rules_;
    QPointer<ShieldService> shields_;
    QPointer<Navigation> navigation_;
    QString search_;
    ActivityFilter::Layout layout_ = ActivityFilter::Layout::cards;
    QString content_ = "empty";
    bool hasHosts_ = false;
    ActivityRows cards_;
    ActivityRows table_;
    ActivitySort sort_;
    TableSelection selection_;
    // New cards that have had their entrance: each slides in once.
    std::unordered_set<HostKey, HostKeyHash> entered_;
    std::vector<HostKey> menuKeys_;
    ActivityColumns::Layout columns_ = ActivityColumns::Layout::defaults();
    double tableWidth_ = 0;
    OncePerTick batches_{[this] { refresh(); }};  // the store's batches, shown once its second
    struct History {
        std::string question;
        std::optional<tolva::HistoryAnswer> answer;  // none: the connection history is not kept
    };
    std::optional<History> history_;
    std::unique_ptr<QSettings> settings_;
    RowInputs rowInputs_;
    // Moves whenever every row's texts may have changed (`ActivityRow::textsRevision`).
    std::uint64_t textsRevision_ = 0;
    std::unique_ptr<RowContext> context_;  // the last refresh's
};

}  // namespace sentora
