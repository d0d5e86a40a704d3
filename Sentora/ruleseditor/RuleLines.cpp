#include "ruleseditor/RuleLines.h"

#include <algorithm>

namespace sentora {

namespace {

bool sameRow(const RuleLine& a, const RuleLine& b) {
    if (a.header != b.header) return false;
    if (a.header) return a.origin == b.origin;
    return a.row->id() == b.row->id();
}

// Whether a view must hear of the line again: what its texts are made from changed.
bool sameContent(const RuleLine& a, const RuleLine& b) {
    if (a.header) return a.count == b.count && a.first == b.first;
    if (a.row == b.row) return true;
    const tolva::RuleRow& x = *a.row;
    const tolva::RuleRow& y = *b.row;
    return x.rule == y.rule && x.hits == y.hits && x.lastUsed == y.lastUsed && x.dnsText == y.dnsText;
}

}  // namespace

void RuleLines::setLines(std::vector<RuleLine> lines) {
    const bool sameRows = std::ranges::equal(lines_, lines, sameRow);
    if (!sameRows) {
        beginResetModel();
        lines_ = std::move(lines);
        endResetModel();
        return;
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
        QList<int> roles;
        if (!sameContent(lines_[i], lines[i])) roles.append(LineRole);
        if (lines_[i].selected != lines[i].selected) roles.append(SelectedRole);
        if (lines_[i].expanded != lines[i].expanded) roles.append(ExpandedRole);
        lines_[i] = std::move(lines[i]);
        if (roles.isEmpty()) continue;
        const QModelIndex changed = index(static_cast<int>(i));
        Q_EMIT dataChanged(changed, changed, roles);
    }
}

std::vector<tolva::UUID> RuleLines::rowIDs() const {
    std::vector<tolva::UUID> ids;
    ids.reserve(lines_.size());
    for (const RuleLine& line : lines_) {
        if (!line.header) ids.push_back(line.row->id());
    }
    return ids;
}

int RuleLines::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(lines_.size());
}

QVariant RuleLines::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || static_cast<std::size_t>(index.row()) >= lines_.size()) return {};
    const RuleLine& line = lines_[static_cast<std::size_t>(index.row())];
    switch (role) {
        case HeaderRole: return line.header;
        case LineRole: return makeTexts_ ? makeTexts_(line) : QVariantMap();
        case SelectedRole: return line.selected;
        case ExpandedRole: return line.expanded;
        default: return {};
    }
}

QHash<int, QByteArray> RuleLines::roleNames() const {
    return {{HeaderRole, "header"}, {LineRole, "line"}, {SelectedRole, "selected"}, {ExpandedRole, "expanded"}};
}

}  // namespace sentora
