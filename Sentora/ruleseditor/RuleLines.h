#pragma once

#include <QAbstractListModel>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "wording/RuleOrigin.h"
#include "wording/RuleRow.h"

namespace sentora {

// One line of the Rules page's simple list or expert table: a section header, or a rule's row.
struct RuleLine {
    bool header = false;
    tolva::RuleOrigin origin = tolva::RuleOrigin::yours;  // a header's section
    int count = 0;                                        // a header's rows
    bool first = false;                                   // the first header of the list
    std::shared_ptr<const tolva::RuleRow> row;            // shared with the page's rows
    bool selected = false;
    bool expanded = false;
};

// The lines of one of the page's lists for QML. A row's texts are made when a view asks for them,
// so ten thousand rows cost little more than their records.
class RuleLines : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { HeaderRole = Qt::UserRole + 1, LineRole, SelectedRole, ExpandedRole };

    // The texts of a line for its delegate.
    using MakeTexts = std::function<QVariantMap(const RuleLine&)>;

    using QAbstractListModel::QAbstractListModel;
    void setMakeTexts(MakeTexts make) { makeTexts_ = std::move(make); }

    // The views hear only of the lines that changed, and keep their delegates and place.
    void setLines(std::vector<RuleLine> lines);
    const std::vector<RuleLine>& lines() const { return lines_; }
    // The ids of the rows, top to bottom.
    std::vector<tolva::UUID> rowIDs() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    std::vector<RuleLine> lines_;
    MakeTexts makeTexts_;
};

}  // namespace sentora
