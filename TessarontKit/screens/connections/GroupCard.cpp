#include "TessarontKit/screens/connections/GroupCard.h"

#include "TessarontKit/connections/ConnectionText.h"
#include "TessarontKit/screens/connections/ConnectionWidgets.h"
#include "TessarontKit/screens/connections/ToolRows.h"
#include "TessarontKit/screens/controls/CardListView.h"
#include "TessarontKit/screens/controls/Fonts.h"
#include "TessarontKit/screens/controls/Palette.h"
#include "TessarontKit/screens/controls/Shapes.h"
#include "TessarontKit/screens/controls/Spacing.h"
#include "TessarontKit/screens/controls/Styling.h"
#include "TessarontKit/screens/controls/TessarontButton.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace tessaront {

GroupCard::GroupCard(ToolGroup group, const QString& title, ConnectionActions actions, QWidget* parent)
    : QWidget(parent), m_group(std::move(group)), m_title(title), m_actions(std::move(actions)) {
    setAccessibleName(title);
    auto* layout = new QVBoxLayout(this);
    // The rows stay inside the card's border.
    layout->setContentsMargins(Border::width, 0, Border::width, Border::width);
    layout->setSpacing(0);

    m_head = new QWidget(this);
    m_head->setAutoFillBackground(false);
    auto* headRow = new QHBoxLayout(m_head);
    // 14 from the card's edge, of which the layout gives the border's width.
    headRow->setContentsMargins(Insets::sides(Space::pt14, Space::pt12) - QMargins(Border::width, 0, Border::width, 0));
    headRow->setSpacing(Space::pt8);
    auto* words = new QVBoxLayout;
    words->setSpacing(Space::pt2);
    // The title may wrap too: with "Confirm all" and the mode menu beside it, the head is the
    // detail's widest row, and the project page at the window's least width has no room for it
    // on one line.
    words->addWidget(Styling::label(title, Fonts::bodyMedium(), Palette::text(), Styling::Wrap::yes, m_head));
    m_toolsLine = Styling::label({}, Fonts::caption(), Palette::secondaryText(), Styling::Wrap::yes, m_head);
    words->addWidget(m_toolsLine);
    headRow->addLayout(words, 1);
    m_confirmAll = new TessarontButton({}, ButtonKind::quiet, ButtonSize::small, ButtonWidth::hug, m_head);
    headRow->addWidget(m_confirmAll);
    connect(m_confirmAll, &QAbstractButton::clicked, this, [this] {
        // Held here: the answer may show a new connection on this card before the call returns.
        if (auto connector = m_connector; m_actions.confirmAll && connector)
            m_actions.confirmAll(*connector, ConnectionText::groupToolsToConfirm(*connector, m_group));
    });
    m_mode = new ModeMenu(title + Styling::text(ConnectionText::modeSuffix),
                          [this](const std::optional<ToolMode>& mode) {
                              if (auto connector = m_connector; mode && m_actions.groupMode && connector)
                                  m_actions.groupMode(*connector, m_group, *mode);
                          },
                          m_head);
    headRow->addWidget(m_mode);
    layout->addWidget(m_head);

    m_rows = new ToolRowModel(&describeToolRow, this);
    m_tools = new CardListView(
        new ToolRowDelegate, [](int) {}, [this](int row, int control) { pressed(row, control); }, this,
        CardListView::Scrolling::byPage);
    m_tools->setModel(m_rows);
    m_tools->setAccessibleName(title + Styling::text(ConnectionText::toolsSuffix));
    // The card's own fill shows between the painted rows.
    m_tools->setAutoFillBackground(false);
    m_tools->viewport()->setAutoFillBackground(false);
    layout->addWidget(m_tools);
}

GroupCard::~GroupCard() = default;

void GroupCard::set(const Connector& connector) {
    // One copy for the card and the actions under way: a row of its own would make it one per tool.
    m_connector = std::make_shared<const Connector>(connector);
    auto tools = ConnectionText::groupTools(connector, m_group);
    auto waiting = ConnectionText::groupToolsToConfirm(connector, m_group);
    Styling::setLabelText(*m_toolsLine, Styling::text(ConnectionText::toolsLine(tools.size(), waiting.size())));
    m_confirmAll->setVisible(!waiting.empty());
    m_confirmAll->setLabel(Styling::text(ConnectionText::confirmAll(waiting.size())));
    m_mode->set(ConnectionText::groupMode(connector, m_group), false);

    // Rows kept by name, in the connection's order (a name given twice is listed once); a row
    // whose tool only changed its mode within the same words is painted again, not laid out.
    std::vector<ToolRowCard> rows;
    rows.reserve(tools.size());
    for (const auto& tool : tools)
        rows.push_back(ToolRowCard::of(tool));
    bool repaint = false;
    m_tools->quietly([&] { repaint = m_rows->setCards(std::move(rows)); });
    if (repaint)
        m_tools->viewport()->update();
}

std::optional<int> GroupCard::row(const std::string& toolName) const { return m_rows->row(toolName); }

QMenu* GroupCard::openModeMenu(const std::string& toolName) {
    auto found = row(toolName);
    if (!found)
        return nullptr;
    pressed(*found, int(ToolControl::mode));
    return m_toolMenu;
}

void GroupCard::pressed(int row, int control) {
    const auto& cards = m_rows->cards();
    auto connector = m_connector;
    if (row < 0 || row >= int(cards.size()) || !connector)
        return;
    // Held here: the answer may set this card again before the call returns.
    auto tool = cards[std::size_t(row)].tool;
    if (control == int(ToolControl::confirm)) {
        if (m_actions.confirm)
            m_actions.confirm(*connector, tool);
        return;
    }
    // One menu at a time, made for the tool pressed: a menu for each of a thousand tools would
    // cost more than their rows.
    if (m_toolMenu)
        m_toolMenu->deleteLater();
    m_toolMenu = new QMenu(this);
    m_toolMenu->setAccessibleName(Styling::text(tool.name) + Styling::text(ConnectionText::modeSuffix));
    ModeMenu::fill(*m_toolMenu, tool.mode.has_value(), [this, connector, tool](const std::optional<ToolMode>& mode) {
        if (m_actions.toolMode)
            m_actions.toolMode(*connector, tool, mode);
    });
    for (const auto& [rect, action] : m_tools->controlsOf(row))
        if (action.action == int(ToolControl::mode))
            m_toolMenu->popup(m_tools->viewport()->mapToGlobal(rect.bottomLeft()));
}

void GroupCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(bounds, Radius::group, Radius::group);
    painter.fillPath(shape, Palette::surface());
    // The head on the sidebar colour, clipped to the card's shape.
    int headBottom = m_rows->rowCount() > 0 ? m_tools->y() : height();
    painter.save();
    painter.setClipPath(shape);
    painter.fillRect(QRectF(0, 0, width(), headBottom), Palette::sidebar());
    painter.restore();
    painter.setPen(QPen(Palette::line(), 1));
    painter.drawPath(shape);
}

}
