// ToolRows: the tool rows of a group card as a painted list (a connection may list a thousand
// tools and more): one value per tool as its row shows it, and the delegate that draws a row (the
// tool's name cut to its room, its badge, its description wrapped over as many lines as it takes,
// its mode menu's face) and places its controls: the confirm badge while the tool waits, and the
// mode menu.
#pragma once

#include "TessarontKit/screens/controls/CardListModel.h"
#include "TessarontKit/screens/controls/CardListView.h"
#include "contracts/ConnectorRecords.h"

#include <cstddef>
#include <string>

namespace tessaront {

struct ToolRowCard {
    std::string id; // the tool's name: a connection's tools are told apart by it
    ConnectorToolPolicy tool;
    std::size_t heightKey = 0; // what sets the row's height (of())

    // The name, the badge, the description and the mode's label (whose face leaves the rest of
    // the row to the description) set the height.
    std::size_t shape() const { return heightKey; }
    static ToolRowCard of(const ConnectorToolPolicy& tool);

    friend bool operator==(const ToolRowCard&, const ToolRowCard&) = default;
};

using ToolRowModel = CardListModel<ToolRowCard>;

// A tool row's controls.
enum class ToolControl { confirm = 1, mode = 2 };

// A row's accessible text (the tool's whole name) and description (its badge, its description,
// then its mode).
QVariant describeToolRow(const ToolRowCard& row, int role);

class ToolRowDelegate : public RowDelegate {
public:
    using RowDelegate::RowDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    RowControls controls(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    int measureRow(const QModelIndex& index, int width) const override;
    int firstEstimate() const override { return 60; }

private:
    const ToolRowCard* rowAt(const QModelIndex& index) const;
};

}
