#include "activity/ActivityRows.h"

#include <QVariantMap>
#include <algorithm>
#include <iterator>
#include <optional>
#include <unordered_map>
#include <utility>

#include "activity/ActivityRowTexts.h"

namespace sentora {

namespace {

// Beyond this many runs of removed, moved and inserted rows, changing the rows piece by piece
// costs more than the views' rebuild after a reset.
constexpr std::size_t maxRuns = 32;

// Where each row of a list stands: a section by its title, a destination by its key.
class Places {
public:
    explicit Places(const std::vector<ActivityRow>& rows) {
        destinations_.reserve(rows.size());
        for (std::size_t index = 0; index < rows.size(); ++index) {
            const ActivityRow& row = rows[index];
            const bool added =
                row.header ? sections_.try_emplace(row.title, index).second
                           : destinations_.try_emplace(HostKeyView{row.key.appKey, row.key.remote}, index).second;
            unique_ = unique_ && added;
        }
    }
    bool unique() const { return unique_; }
    std::optional<std::size_t> find(const ActivityRow& row) const {
        if (row.header) {
            const auto found = sections_.find(row.title);
            return found == sections_.end() ? std::nullopt : std::optional(found->second);
        }
        const auto found = destinations_.find(HostKeyView{row.key.appKey, row.key.remote});
        return found == destinations_.end() ? std::nullopt : std::optional(found->second);
    }

private:
    std::unordered_map<HostKeyView, std::size_t, HostKeyHash, HostKeyEqual> destinations_;
    std::unordered_map<QString, std::size_t> sections_;
    bool unique_ = true;
};

// The runs of consecutive marked indices, as first and last.
std::vector<std::pair<int, int>> runs(const std::vector<bool>& marked) {
    std::vector<std::pair<int, int>> found;
    for (std::size_t index = 0; index < marked.size(); ++index) {
        if (!marked[index]) continue;
        const int at = static_cast<int>(index);
        if (!found.empty() && found.back().second == at - 1) {
            found.back().second = at;
        } else {
            found.emplace_back(at, at);
        }
    }
    return found;
}

// Rows `first`…`last` taken out and put back before row `to` (counted before the move), `to`
// above `first`.
struct Move {
    std::size_t first;
    std::size_t last;
    std::size_t to;
};

// Moves that put `places` (distinct) into ascending order, each taking up the longest run that
// already follows the next place due; none when more than `limit` would be needed.
std::optional<std::vector<Move>> movesSorting(std::vector<std::size_t> places, std::size_t limit) {
    std::vector<std::size_t> due = places;
    std::ranges::sort(due);
    std::vector<Move> moves;
    for (std::size_t at = 0; at < places.size(); ++at) {
        if (places[at] == due[at]) continue;
        if (moves.size() == limit) return std::nullopt;
        const auto from = static_cast<std::size_t>(std::ranges::find(places, due[at]) - places.begin());
        std::size_t last = from;
        while (last + 1 < places.size() && places[last + 1] == due[at + last + 1 - from]) ++last;
        moves.push_back({from, last, at});
        std::rotate(places.begin() + static_cast<std::ptrdiff_t>(at),
                    places.begin() + static_cast<std::ptrdiff_t>(from),
                    places.begin() + static_cast<std::ptrdiff_t>(last + 1));
    }
    return moves;
}

}  // namespace

void ActivityRows::setRows(std::vector<ActivityRow> rows) {
    if (update(rows)) return;
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

bool ActivityRows::update(std::vector<ActivityRow>& rows) {
    const Places places(rows);
    if (!places.unique()) return false;
    // Each kept row's place in the new list, in the old order.
    std::vector<bool> removed(rows_.size());
    std::vector<bool> inserted(rows.size(), true);
    std::vector<std::size_t> kept;
    for (std::size_t index = 0; index < rows_.size(); ++index) {
        const auto place = places.find(rows_[index]);
        if (!place) {
            removed[index] = true;
            continue;
        }
        inserted[*place] = false;
        kept.push_back(*place);
    }
    const auto removedRuns = runs(removed);
    const auto insertedRuns = runs(inserted);
    if (removedRuns.size() + insertedRuns.size() > maxRuns) return false;
    const auto moves = movesSorting(std::move(kept), maxRuns - removedRuns.size() - insertedRuns.size());
    if (!moves) return false;

    for (auto run = removedRuns.rbegin(); run != removedRuns.rend(); ++run) {
        beginRemoveRows({}, run->first, run->second);
        rows_.erase(rows_.begin() + run->first, rows_.begin() + run->second + 1);
        endRemoveRows();
    }
    // A destination with new traffic moves up the list: moved, its delegate and its place in
    // view are kept, as they are for the rows it passes.
    for (const Move& move : *moves) {
        beginMoveRows({}, static_cast<int>(move.first), static_cast<int>(move.last), {}, static_cast<int>(move.to));
        std::rotate(rows_.begin() + static_cast<std::ptrdiff_t>(move.to),
                    rows_.begin() + static_cast<std::ptrdiff_t>(move.first),
                    rows_.begin() + static_cast<std::ptrdiff_t>(move.last + 1));
        endMoveRows();
    }
    // The kept rows are in their new order now, so each run goes in at its new place.
    for (const auto& [first, last] : insertedRuns) {
        beginInsertRows({}, first, last);
        rows_.insert(rows_.begin() + first, std::make_move_iterator(rows.begin() + first),
                     std::make_move_iterator(rows.begin() + last + 1));
        endInsertRows();
    }
    std::vector<bool> changed(rows.size());
    for (std::size_t index = 0; index < rows.size(); ++index) {
        if (inserted[index] || rows_[index] == rows[index]) continue;
        rows_[index] = std::move(rows[index]);
        changed[index] = true;
    }
    for (const auto& [first, last] : runs(changed)) Q_EMIT dataChanged(index(first), index(last));
    return true;
}

int ActivityRows::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

std::optional<ActivityRow::Texts> ActivityRows::texts(std::size_t index) const {
    if (index >= rows_.size() || rows_[index].header || !makeTexts_) return std::nullopt;
    return makeTexts_(rows_[index].key);
}

QVariant ActivityRows::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= static_cast<int>(rows_.size())) return {};
    const auto at = static_cast<std::size_t>(index.row());
    const ActivityRow& row = rows_[at];
    if (role == HeaderRole) return row.header;
    if (role == SelectedRole) return row.selected;
    if (role != RowRole) return {};
    QVariantMap shown{
        {"header", row.header},
        {"title", row.title},
        {"count", row.count},
        {"isNew", row.isNew},
        {"slideIn", row.slideIn},
        {"appKey", QString::fromStdString(row.key.appKey)},
        {"remote", QString::fromStdString(row.key.remote)},
    };
    if (row.header) return shown;
    // A destination whose summary went since the last refresh shows blank until the next one.
    const ActivityRow::Texts made = texts(at).value_or(ActivityRow::Texts{});
    shown.insert({
        {"app", made.app},
        {"signatureInvalid", made.signatureInvalid},
        {"destination", made.destination},
        {"country", made.country},
        {"countryName", made.countryName},
        {"verdict", made.verdict},
        {"reason", made.reason},
        {"reasonSymbol", made.reasonSymbol},
        {"mascots", made.mascots},
        {"time", made.time},
        {"tableTime", made.tableTime},
        {"blockedBy", made.blockedBy},
        {"blockedBySymbol", made.blockedBySymbol},
        {"blockedByMascot", made.blockedByMascot},
        {"dns", made.dns},
        {"dnsHelp", made.dnsHelp},
        {"ip", made.ip},
        {"port", made.port},
        {"category", made.category},
        {"bytesIn", made.bytesIn},
        {"bytesOut", made.bytesOut},
        {"open", made.open},
        {"blockedCount", made.blockedCount},
        {"spoken", QString::fromStdString(ActivityRowTexts::spokenSummary(
                       made.app.toStdString(), made.destination.toStdString(), made.verdict.toStdString()))},
        {"attempts", QString::fromStdString(ActivityRowTexts::attempts(made.blockedCount, made.time.toStdString()))},
    });
    return shown;
}

QHash<int, QByteArray> ActivityRows::roleNames() const {
    return {{HeaderRole, "header"}, {RowRole, "row"}, {SelectedRole, "selected"}};
}

}  // namespace sentora
