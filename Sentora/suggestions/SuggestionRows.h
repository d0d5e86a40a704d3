#pragma once

#include <QAbstractListModel>
#include <QVariantMap>
#include <cstdint>
#include <functional>
#include <vector>

#include "connections/HostKey.h"

namespace sentora {

// The Suggestions page's cards for QML, one row a destination waiting for a rule. A row holds
// its key and what its card was made from; the card's texts are made when a view asks, so a list
// of thousands weighs little more than its keys and only the cards on screen are ever worded.
class SuggestionRows : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { CardRole = Qt::UserRole + 1 };

    struct Row {
        HostKey key;
        std::uint64_t revision = 0;  // the summary's revision in the connection store
        bool expanded = false;
        friend bool operator==(const Row&, const Row&) = default;
    };
    // Words a row's card; an empty map when its summary is gone.
    using MakeCard = std::function<QVariantMap(const Row&)>;

    using QAbstractListModel::QAbstractListModel;
    void setMakeCard(MakeCard make) { makeCard_ = std::move(make); }
    // Cards answered or ignored leave, and new ones arrive on top, without the views rebuilding
    // the cards that stay (or losing their place); any other change rebuilds them.
    void setRows(std::vector<Row> rows);
    const std::vector<Row>& rows() const { return rows_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    bool removeLeft(const std::vector<Row>& rows);
    bool insertOnTop(std::vector<Row>& rows);
    void tellChanged(const std::vector<Row>& rows);

    std::vector<Row> rows_;
    MakeCard makeCard_;
};

}  // namespace sentora
