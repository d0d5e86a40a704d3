#include "ruleseditor/RuleLines.h"

#include <algorithm>
#include <optional>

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
    // Line by line, the views keep their delegates: a line that now shows another row (a search, a
    // new order) only has its texts bound again, which costs far less than making it anew; lines
    // beyond the shorter list come or go at the end.
    const std::size_t common = std::min(lines_.size(), lines.size());
    std::optional<std::size_t> runStart;
    const auto flush = [&](std::size_t end) {
        if (!runStart) return;
        Q_EMIT dataChanged(index(static_cast<int>(*runStart)), index(static_cast<int>(end - 1)));
        runStart.reset();
    };
    for (std::size_t i = 0; i < common; ++i) {
        const bool unchanged = sameRow(lines_[i], lines[i]) && sameContent(lines_[i], lines[i]) &&
                               lines_[i].selected == lines[i].selected && lines_[i].expanded == lines[i].expanded;
        lines_[i] = std::move(lines[i]);
        if (unchanged) {
            flush(i);
        } else if (!runStart) {
            runStart = i;
        }
    }
    flush(common);
    if (lines.size() > lines_.size()) {
        beginInsertRows({}, static_cast<int>(lines_.size()), static_cast<int>(lines.size()) - 1);
        for (std::size_t i = common; i < lines.size(); ++i) lines_.push_back(std::move(lines[i]));
        endInsertRows();
    } else if (lines.size() < lines_.size()) {
        beginRemoveRows({}, static_cast<int>(lines.size()), static_cast<int>(lines_.size()) - 1);
        lines_.resize(lines.size());
        endRemoveRows();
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
