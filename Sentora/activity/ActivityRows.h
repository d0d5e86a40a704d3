#pragma once

#include <QAbstractListModel>
#include <QStringList>
#include <QVariantList>
#include <vector>

#include "connections/HostKey.h"

namespace sentora {

// One line of the Activity page's list as its views show it: a section header or a destination.
struct ActivityRow {
    bool header = false;
    QString title;  // a header's title
    int count = 0;  // a header's count
    HostKey key;
    QString app;
    bool signatureInvalid = false;
    QString destination;
    QString country;  // code, or empty
    QString countryName;
    QString verdict;  // "allowed", "blocked" or "asked"
    QString reason;
    QString reasonSymbol;
    QStringList mascots;
    QString time;
    QString tableTime;
    bool isNew = false;
    bool slideIn = false;  // new, and not yet shown sliding in
    QString blockedBy;
    QString blockedBySymbol;
    QString blockedByMascot;
    QString dns;
    QString dnsHelp;
    QString ip;
    QString port;
    QString category;
    QString bytesIn;
    QString bytesOut;
    QString open;
    qint64 blockedCount = 0;
    QString lastSeenClock;
    bool selected = false;  // a table row's highlight

    friend bool operator==(const ActivityRow&, const ActivityRow&) = default;
};

// The rows of one layout for QML.
class ActivityRows : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { HeaderRole = Qt::UserRole + 1, RowRole, SelectedRole };

    using QAbstractListModel::QAbstractListModel;
    // Tells the views of the rows removed, inserted and changed when the rows both lists hold
    // keep their order, so that they keep their delegates and place; else resets the model.
    void setRows(std::vector<ActivityRow> rows);
    const std::vector<ActivityRow>& rows() const { return rows_; }
    // Marks the rows whose key `isSelected` says, telling the views only of the rows that change.
    template <class Predicate>
    void setSelected(Predicate isSelected) {
        for (std::size_t i = 0; i < rows_.size(); ++i) {
            const bool selected = !rows_[i].header && isSelected(rows_[i].key);
            if (rows_[i].selected == selected) continue;
            rows_[i].selected = selected;
            const QModelIndex changed = index(static_cast<int>(i));
            Q_EMIT dataChanged(changed, changed, {SelectedRole});
        }
    }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    // Changes `rows_` into `rows` in place; false when that would not keep the rows' order.
    bool update(std::vector<ActivityRow>& rows);

    std::vector<ActivityRow> rows_;
};

}  // namespace sentora
