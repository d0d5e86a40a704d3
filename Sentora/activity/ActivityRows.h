#pragma once

#include <QAbstractListModel>
#include <QStringList>
#include <QVariantList>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "connections/HostKey.h"

namespace sentora {

// One line of the Activity page's list: a section header or a destination. A destination's row
// holds what sort, sections and selection need; its texts are made when a view asks for them,
// so thousands of rows weigh little more than their keys.
struct ActivityRow {
    // What a destination's card and table row show, made from its summary when a view asks.
    struct Texts {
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
    };

    bool header = false;
    QString title;  // a header's title
    int count = 0;  // a header's count
    HostKey key;
    // What the row's texts are made from: the summary's revision in the store and the page's own
    // (locale, day, rules); the views hear of the row again when either moves.
    std::uint64_t summaryRevision = 0;
    std::uint64_t textsRevision = 0;
    bool isNew = false;
    bool slideIn = false;   // new, and not yet shown sliding in
    bool selected = false;  // a table row's highlight

    friend bool operator==(const ActivityRow&, const ActivityRow&) = default;
};

// The rows of one layout for QML.
class ActivityRows : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { HeaderRole = Qt::UserRole + 1, RowRole, SelectedRole };

    // Makes a destination's texts; none when its summary is gone.
    using MakeTexts = std::function<std::optional<ActivityRow::Texts>(const HostKey&)>;

    using QAbstractListModel::QAbstractListModel;
    void setMakeTexts(MakeTexts make) { makeTexts_ = std::move(make); }
    // Tells the views of the rows removed, moved, inserted and changed, so that they keep their
    // delegates and place; resets the model when that would take too many steps.
    void setRows(std::vector<ActivityRow> rows);
    const std::vector<ActivityRow>& rows() const { return rows_; }
    // The texts of the destination in row `index`; none for a header or a summary gone.
    std::optional<ActivityRow::Texts> texts(std::size_t index) const;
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
    // Changes `rows_` into `rows` in place; false when that would take too many steps.
    bool update(std::vector<ActivityRow>& rows);

    std::vector<ActivityRow> rows_;
    MakeTexts makeTexts_;
};

}  // namespace sentora
