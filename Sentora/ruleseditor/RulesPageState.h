#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QVariantList>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "ruleseditor/RuleColumns.h"
#include "ruleseditor/RuleEditSheetState.h"
#include "ruleseditor/RuleLines.h"
#include "ruleseditor/RuleSearch.h"
#include "ruleseditor/RuleSelection.h"
#include "ruleseditor/RuleTableSort.h"
#include "wording/RuleListSort.h"

class QSettings;

namespace sentora {

class ConnectionStore;
class RuleFiles;
class RuleStore;
class Scheduler;

// The Rules page for QML: the rules its search, group and unused filters let through, as a
// simple list in sections by who made them or as the expert table; the selection, the rule
// menu, the two-step delete, the group switches, import and export, and the rule editor. Every
// change of a rule goes through the rule store, which keeps it and sends it to the filter. The
// simple/expert choice and the list's order are stored; everything else starts afresh whenever
// the page is made.
class RulesPageState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(sentora::RuleStore* rules READ rules WRITE setRules NOTIFY servicesChanged)
    Q_PROPERTY(sentora::ConnectionStore* connections READ connections WRITE setConnections NOTIFY servicesChanged)
    Q_PROPERTY(sentora::Scheduler* scheduler READ scheduler WRITE setScheduler NOTIFY servicesChanged)
    Q_PROPERTY(sentora::RuleFiles* ruleFiles READ ruleFiles WRITE setRuleFiles NOTIFY servicesChanged)
    Q_MOC_INCLUDE("connections/ConnectionStore.h")
    Q_MOC_INCLUDE("rules/RuleFiles.h")
    Q_MOC_INCLUDE("rules/RuleStore.h")
    Q_MOC_INCLUDE("scheduling/Scheduler.h")
    Q_PROPERTY(QString search READ search WRITE setSearch NOTIFY filtersChanged)
    // The one group shown, or undefined for every group.
    Q_PROPERTY(QVariant groupFilter READ groupFilter WRITE setGroupFilter NOTIFY filtersChanged)
    Q_PROPERTY(QString groupTitle READ groupTitle NOTIFY filtersChanged)
    Q_PROPERTY(QStringList groupNames READ groupNames NOTIFY rowsChanged)
    Q_PROPERTY(bool unusedOnly READ unusedOnly WRITE setUnusedOnly NOTIFY filtersChanged)
    Q_PROPERTY(bool expert READ expert WRITE setExpert NOTIFY expertChanged)
    Q_PROPERTY(QString listSort READ listSort WRITE setListSort NOTIFY listSortChanged)
    Q_PROPERTY(QString listSortTitle READ listSortTitle NOTIFY listSortChanged)
    Q_PROPERTY(QVariantList sortOptions READ sortOptions CONSTANT)  // {id, title}
    // "empty" (no rules at all), "noMatch", "list" or "table".
    Q_PROPERTY(QString content READ content NOTIFY rowsChanged)
    Q_PROPERTY(QObject* list READ list CONSTANT)
    Q_PROPERTY(QObject* table READ table CONSTANT)
    Q_PROPERTY(QVariantList columns READ columns NOTIFY columnsChanged)
    Q_PROPERTY(QVariantList allColumns READ allColumns NOTIFY columnsChanged)
    Q_PROPERTY(QString sortColumn READ sortColumn NOTIFY sortChanged)
    Q_PROPERTY(bool sortAscending READ sortAscending NOTIFY sortChanged)
    Q_PROPERTY(int selectedCount READ selectedCount NOTIFY selectionChanged)
    Q_PROPERTY(QString deleteSelectionTitle READ deleteSelectionTitle NOTIFY selectionChanged)
    Q_PROPERTY(QString exportHelp READ exportHelp NOTIFY selectionChanged)
    Q_PROPERTY(QString importHelp READ importHelp CONSTANT)
    Q_PROPERTY(bool confirmingDelete READ confirmingDelete NOTIFY pendingDeleteChanged)
    Q_PROPERTY(QString deleteTitle READ deleteTitle NOTIFY pendingDeleteChanged)
    Q_PROPERTY(QString deleteMessage READ deleteMessage CONSTANT)
    // {kind, title, enabled, checkable, checked} of the menu last opened.
    Q_PROPERTY(QVariantList menu READ menu NOTIFY menuChanged)
    // The open editor, or null.
    Q_PROPERTY(sentora::RuleEditSheetState* editor READ editor NOTIFY editorChanged)

public:
    static constexpr auto expertKey = "rulesExpertView";
    static constexpr auto listSortKey = "rulesListSort";

    // Stored choices go to the application's settings.
    explicit RulesPageState(QObject* parent = nullptr);
    RulesPageState(std::unique_ptr<QSettings> settings, QObject* parent = nullptr);
    ~RulesPageState() override;

    RuleStore* rules() const;
    void setRules(RuleStore* rules);
    ConnectionStore* connections() const;
    void setConnections(ConnectionStore* connections);
    Scheduler* scheduler() const;
    void setScheduler(Scheduler* scheduler);
    RuleFiles* ruleFiles() const;
    void setRuleFiles(RuleFiles* files);

    QString search() const;
    void setSearch(const QString& search);
    QVariant groupFilter() const;
    void setGroupFilter(const QVariant& group);
    QString groupTitle() const;
    QStringList groupNames() const;
    bool unusedOnly() const { return filters_.unusedOnly; }
    void setUnusedOnly(bool on);
    bool expert() const { return expert_; }
    void setExpert(bool expert);
    QString listSort() const;
    void setListSort(const QString& sort);
    QString listSortTitle() const;
    QVariantList sortOptions() const;

    QString content() const { return content_; }
    QObject* list() { return &list_; }
    QObject* table() { return &table_; }
    const RuleLines& listLines() const { return list_; }
    const RuleLines& tableLines() const { return table_; }
    QVariantList columns() const;
    QVariantList allColumns() const;
    QString sortColumn() const;
    bool sortAscending() const;
    int selectedCount() const { return static_cast<int>(selection_.size()); }
    const RuleSelection& selection() const { return selection_; }
    QString deleteSelectionTitle() const;
    QString exportHelp() const;
    QString importHelp() const;
    bool confirmingDelete() const { return pendingDelete_.has_value(); }
    const std::optional<std::set<tolva::UUID>>& pendingDelete() const { return pendingDelete_; }
    QString deleteTitle() const;
    QString deleteMessage() const;
    QVariantList menu() const;
    RuleEditSheetState* editor() const { return editor_; }

    // A click on a row: "plain", "toggle" (Ctrl) or "extend" (Shift).
    Q_INVOKABLE void select(const QString& id, const QString& click);
    Q_INVOKABLE void toggleDetails(const QString& id);
    // The facts of a simple row's details ({label, value}), made when they open.
    Q_INVOKABLE QVariantList detailsOf(const QString& id) const;
    // A new rule in the editor.
    Q_INVOKABLE void addRule();
    // A row's rule in the editor; nothing when it is no longer stored.
    Q_INVOKABLE void edit(const QString& id);
    // The editor for a table row's double-click: one rule of the row's menu target.
    Q_INVOKABLE void editTarget(const QString& id);
    Q_INVOKABLE void setRuleEnabled(const QString& id, bool on);
    Q_INVOKABLE void setRuleQuick(const QString& id, bool on);
    // The toolbar's button and the Delete key: the confirmation for every selected rule.
    Q_INVOKABLE void requestDeleteSelection();
    // A row's own Delete button: the confirmation for that rule alone.
    Q_INVOKABLE void requestDelete(const QString& id);
    Q_INVOKABLE void confirmDelete();
    Q_INVOKABLE void cancelDelete();
    // A right-click on a row: the menu acts on the selection when the row is part of it.
    Q_INVOKABLE void openMenu(const QString& id);
    // An entry of that menu: "quick" (the clicked row's own rule, in the simple list), "edit",
    // "enableGroup", "disableGroup" or "remove".
    Q_INVOKABLE void menuAction(const QString& kind);
    // Writes the selected rules, or all of them when none is selected, to `file`.
    Q_INVOKABLE bool exportTo(const QUrl& file);
    Q_INVOKABLE void sortBy(const QString& column);
    Q_INVOKABLE void setColumnShown(const QString& column, bool shown);
    Q_INVOKABLE void moveColumn(const QString& column, int position);
    Q_INVOKABLE void resizeColumn(const QString& column, double width);
    Q_INVOKABLE void setTableWidth(double width);
    // For still pictures: the details of the first row open; the table shown without storing the
    // choice; the first rows selected; the editor of the first rule whose destination is of
    // `kind` ("any", "host", "domain", "ip", "cidr"), or of a new one.
    Q_INVOKABLE void expandFirstRow();
    // The menu of the first row; whether there is one.
    Q_INVOKABLE bool openFirstRowMenu();
    Q_INVOKABLE void showExpert(bool expert);
    Q_INVOKABLE void selectFirstRows(int count);
    Q_INVOKABLE void editFirstOfKind(const QString& kind);

Q_SIGNALS:
    void servicesChanged();
    void filtersChanged();
    void expertChanged();
    void listSortChanged();
    void rowsChanged();
    void columnsChanged();
    void sortChanged();
    void selectionChanged();
    void pendingDeleteChanged();
    void menuChanged();
    void editorChanged();

private:
    void refresh();
    void rulesChanged();
    void dnsNamesChanged();
    void selectionMoved();
    void askToDelete(std::set<tolva::UUID> ids);
    // New when the store has no rule with its id.
    void openEditor(const tolva::Rule& rule);
    void closeEditor();
    tolva::Date now() const;
    // Makes the rows of rules whose form, use or host name changed; keeps the others.
    void remakeRows();
    QVariantMap listTexts(const RuleLine& line) const;
    QVariantMap tableTexts(const RuleLine& line) const;
    // The lines of both lists with the page's selection and open details marked.
    std::vector<RuleLine> marked(std::vector<RuleLine> lines) const;

    QPointer<RuleStore> rules_;
    QPointer<ConnectionStore> connections_;
    QPointer<Scheduler> scheduler_;
    QPointer<RuleFiles> files_;
    std::unique_ptr<QSettings> settings_;
    tolva::Locale locale_;
    RuleSearch::Index index_;
    // One row per stored rule, in the store's order; a row is made again only when what it shows
    // changed, so that a keystroke or a new order only compares and moves pointers.
    std::vector<std::shared_ptr<const tolva::RuleRow>> rows_;
    RuleSearch::Filters filters_;
    bool expert_ = false;
    tolva::RuleListSort listSort_ = tolva::RuleListSort::recentlyUsed;
    RuleTableSort sort_;
    tolva::RuleAppKeys appKeys_;
    RuleColumns::Layout columns_ = RuleColumns::Layout::defaults();
    double tableWidth_ = 0;
    QString content_ = "empty";
    RuleLines list_;
    RuleLines table_;
    bool hasAddressRules_ = false;
    RuleSelection selection_;
    std::set<tolva::UUID> expanded_;
    std::optional<std::set<tolva::UUID>> pendingDelete_;
    std::set<tolva::UUID> menuTarget_;
    std::optional<tolva::UUID> menuRow_;  // the row the menu was opened on
    // Made as the page's child; closing it deletes it once its own call has returned.
    QPointer<RuleEditSheetState> editor_;
};

}  // namespace sentora
