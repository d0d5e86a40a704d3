#include "activity/ActivityRows.h"

#include <QVariantMap>

namespace sentora {

void ActivityRows::setRows(std::vector<ActivityRow> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

int ActivityRows::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant ActivityRows::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= static_cast<int>(rows_.size())) return {};
    const ActivityRow& row = rows_[static_cast<std::size_t>(index.row())];
    if (role == HeaderRole) return row.header;
    if (role == SelectedRole) return row.selected;
    if (role != RowRole) return {};
    return QVariantMap{
        {"header", row.header},
        {"title", row.title},
        {"count", row.count},
        {"app", row.app},
        {"signatureInvalid", row.signatureInvalid},
        {"destination", row.destination},
        {"country", row.country},
        {"countryName", row.countryName},
        {"verdict", row.verdict},
        {"reason", row.reason},
        {"reasonSymbol", row.reasonSymbol},
        {"mascots", row.mascots},
        {"time", row.time},
        {"tableTime", row.tableTime},
        {"isNew", row.isNew},
        {"slideIn", row.slideIn},
        {"blockedBy", row.blockedBy},
        {"blockedBySymbol", row.blockedBySymbol},
        {"blockedByMascot", row.blockedByMascot},
        {"dns", row.dns},
        {"dnsHelp", row.dnsHelp},
        {"ip", row.ip},
        {"port", row.port},
        {"category", row.category},
        {"bytesIn", row.bytesIn},
        {"bytesOut", row.bytesOut},
        {"open", row.open},
        {"blockedCount", row.blockedCount},
        {"appKey", QString::fromStdString(row.key.appKey)},
        {"remote", QString::fromStdString(row.key.remote)},
    };
}

QHash<int, QByteArray> ActivityRows::roleNames() const {
    return {{HeaderRole, "header"}, {RowRole, "row"}, {SelectedRole, "selected"}};
}

}  // namespace sentora
