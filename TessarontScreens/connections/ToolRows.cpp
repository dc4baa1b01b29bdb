/*
 * Turns a tool's policy into a list row: its texts, its layout, its painting and the parts of it
 * that can be pressed. layoutOf is the common ground: measureRow, paint and controls each run it
 * anew, so the painted badge and mode face lie where clicks are tested, as long as they are given
 * the same width. RowDelegate calls measureRow and keeps the result, and sizeHint answers from
 * what was kept.
 */
#include "TessarontScreens/connections/ToolRows.h"

#include "TessarontKit/connections/ConnectionText.h"
#include "TessarontScreens/connections/ModeMenu.h"
#include "TessarontScreens/controls/Fonts.h"
#include "TessarontScreens/controls/PaintedText.h"
#include "TessarontScreens/controls/Palette.h"
#include "TessarontScreens/controls/Shapes.h"
#include "TessarontScreens/controls/Spacing.h"
#include "TessarontScreens/controls/Styling.h"
#include "contracts/RecordCoding.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace tessaront {

namespace {

constexpr int sides = Space::pt14;   // between the card's edges and the row's content
constexpr int ends = Space::pt10;    // above and below the content
constexpr int divider = Border::width; // the line above each row
// Between the words and the mode menu: the row's spacing and its least stretch.
constexpr int toFace = Space::pt12 + Space::pt8;
constexpr int toBadge = Space::pt8;
constexpr int toDescription = Space::pt4;
constexpr double controlRadius = Radius::small;

QFont nameFont() { return Fonts::code(); }
QFont badgeFont() { return Fonts::footnoteMedium(); }
QFont descriptionFont() { return Fonts::caption(); }

QString qt(const std::string& text) { return QString::fromStdString(text); }

// Where everything of a row goes, from its top-left corner at 0, 0 and its width.
struct RowLayout {
    QString name; // cut to its room
    QRect nameRect;
    std::optional<QString> badge;
    // Set when the tool needs confirming: paint then uses the warning colours, and controls offers
    // the badge as something to press.
    bool badgeIsButton = false;
    QRect badgeRect;
    PaintedText::Lines description;
    int descriptionTop = 0;
    int descriptionWidth = 0;
    QRect faceRect;
    int height = 0;
};

// Works inwards from the right edge: the mode face takes its full size and the words get the
// column that is left. Taking sides as 14 and toFace as 20, a width of 400 and a face 90 wide
// leave 400 - 14 - 90 - 20 - 14 = 262.
RowLayout layoutOf(const ToolRowCard& row, int width) {
    RowLayout layout;
    const auto& tool = row.tool;
    auto face = ModeMenu::faceSize(tool.effectiveMode);
    int right = width - sides;
    // At least 1, so a very narrow list still gives eliding and wrapping a positive width.
    int column = std::max(1, right - face.width() - toFace - sides);
    QFontMetrics names(nameFont());
    QFontMetrics badges(badgeFont());
    if (auto badge = ConnectionText::badge(tool)) {
        layout.badge = qt(*badge);
        layout.badgeIsButton = ConnectionText::needsConfirm(tool);
    }
    // The text is drawn centred, so the extra 12 and 4 become 6 at each side and 2 above and
    // below. Without a badge the size is invalid, with a height of -1, and the name alone sets the
    // top line.
    QSize badgeSize = layout.badge ? QSize(badges.horizontalAdvance(*layout.badge) + 12, badges.height() + 4) : QSize();
    int topLine = std::max(names.height(), badgeSize.height());
    // The badge's room is taken off before the name is cut, so a long name is elided and the badge
    // stays whole.
    int nameRoom = std::max(1, column - (layout.badge ? badgeSize.width() + toBadge : 0));
    layout.name = names.elidedText(qt(tool.name), Qt::ElideRight, nameRoom);
    // As wide as the cut text, so the badge follows a short name directly instead of standing at
    // the column's end.
    int nameWidth = std::min(nameRoom, names.horizontalAdvance(layout.name));
    int top = divider + ends;
    layout.nameRect = QRect(sides, top, nameWidth, topLine);
    if (layout.badge)
        layout.badgeRect = QRect(QPoint(sides + nameWidth + toBadge, top + (topLine - badgeSize.height()) / 2), badgeSize);
    int content = topLine;
    if (tool.description) {
        // The wrapped line count depends on the column, which is why a kept height holds for one
        // list width.
        layout.description = PaintedText::wrap(qt(*tool.description), descriptionFont(), column, 0, PaintedText::Breaks::kept);
        layout.descriptionTop = top + topLine + toDescription;
        layout.descriptionWidth = column;
        content += toDescription + layout.description.height();
    }
    // The taller of words and face sets the row, and the face is centred in it: words 40 high
    // beside a face 28 high put the face 6 below the top.
    int inner = std::max(content, face.height());
    layout.faceRect = QRect(QPoint(right - face.width(), top + (inner - face.height()) / 2), face);
    layout.height = top + inner + ends;
    return layout;
}

}

// heightKey gathers the texts that bear on the row's height. The mode's label is among them
// because a wider face narrows the column and may wrap the description onto more lines.
ToolRowCard ToolRowCard::of(const ConnectorToolPolicy& tool) {
    ToolRowCard row;
    row.id = tool.name;
    row.tool = tool;
    std::size_t key = std::hash<std::string>{}(tool.name);
    coding::hashCombine(key, std::hash<std::string>{}(tool.description.value_or("")));
    coding::hashCombine(key, std::hash<std::string>{}(ConnectionText::badge(tool).value_or("")));
    // An absent and an empty description hash alike above, yet layoutOf adds the gap for an empty
    // one too, so presence is counted separately.
    coding::hashCombine(key, tool.description ? 1 : 0);
    coding::hashCombine(key, std::hash<std::string>{}(ConnectionText::modeLabel(tool.effectiveMode)));
    row.heightKey = key;
    return row;
}

QVariant describeToolRow(const ToolRowCard& row, int role) {
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: return qt(row.tool.name);
    case Qt::AccessibleDescriptionRole:
    case Qt::ToolTipRole: {
        QStringList lines;
        if (auto badge = ConnectionText::badge(row.tool))
            lines << qt(*badge);
        if (row.tool.description)
            lines << qt(*row.tool.description);
        lines << qt(ConnectionText::modeLabel(row.tool.effectiveMode));
        return lines.join(QLatin1Char('\n'));
    }
    default: return {};
    }
}

// Null when the index comes from another kind of model; the callers then paint nothing, offer no
// controls and measure 0.
const ToolRowCard* ToolRowDelegate::rowAt(const QModelIndex& index) const {
    auto* model = dynamic_cast<const ToolRowModel*>(index.model());
    return model ? model->card(index) : nullptr;
}

QSize ToolRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const {
    return {listWidth(), rowHeight(index)};
}

int ToolRowDelegate::measureRow(const QModelIndex& index, int width) const {
    auto* row = rowAt(index);
    return row ? layoutOf(*row, width).height : 0;
}

void ToolRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    auto* row = rowAt(index);
    if (!row)
        return;
    auto layout = layoutOf(*row, option.rect.width());
    bool enabled = option.widget ? option.widget->isEnabled() : true;
    painter->save();
    painter->translate(option.rect.topLeft());
    painter->fillRect(QRect(0, 0, option.rect.width(), divider), Palette::line());
    // Set after the divider is filled, so the line keeps its full strength in a disabled list.
    if (!enabled)
        painter->setOpacity(0.5);
    painter->setFont(nameFont());
    painter->setPen(Palette::text());
    painter->drawText(layout.nameRect, Qt::AlignLeft | Qt::AlignVCenter, layout.name);
    if (layout.badge) {
        painter->setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(layout.badgeRect), controlRadius, controlRadius);
        // A tool that waits shows a confirm button in the warning colour; otherwise a label.
        painter->fillPath(shape, layout.badgeIsButton ? Palette::withOpacity(Palette::warning(), 0.16) : Palette::sidebar());
        painter->setFont(badgeFont());
        painter->setPen(layout.badgeIsButton ? Palette::warning() : Palette::secondaryText());
        painter->drawText(layout.badgeRect, Qt::AlignCenter, *layout.badge);
    }
    if (row->tool.description)
        PaintedText::paint(*painter, layout.description, descriptionFont(), Palette::secondaryText(), sides,
                           layout.descriptionTop, layout.descriptionWidth);
    // The face is told of the disabled state itself, so the halved opacity must not reach it as
    // well.
    painter->setOpacity(1);
    ModeMenu::paintFace(*painter, layout.faceRect, row->tool.effectiveMode, enabled);
    painter->restore();
    // After restore, because controls gives rectangles in the view's coordinates while the painter
    // was shifted to the row's corner.
    paintControlFocus(*painter, option, index, controlRadius);
}

// The order here is the order in which the keyboard reaches the controls: confirm first, when the
// badge is a button, then the mode.
RowControls ToolRowDelegate::controls(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    auto* row = rowAt(index);
    if (!row)
        return {};
    auto layout = layoutOf(*row, option.rect.width());
    auto name = qt(row->tool.name);
    RowControls found;
    if (layout.badge && layout.badgeIsButton)
        found.push_back({layout.badgeRect.translated(option.rect.topLeft()),
                         CardAction{int(ToolControl::confirm), true, *layout.badge + QStringLiteral(" ") + name, false,
                                    Styling::text(ConnectionText::confirmTool)}});
    found.push_back({layout.faceRect.translated(option.rect.topLeft()),
                     CardAction{int(ToolControl::mode), true, name + Styling::text(ConnectionText::modeSuffix), true}});
    return found;
}

}
