#include "TessarontKit/screens/connections/GroupCard.h"

#include "TessarontKit/connections/ConnectionText.h"
#include "TessarontKit/screens/connections/ConnectionWidgets.h"
#include "TessarontKit/screens/controls/ElidedLine.h"
#include "TessarontKit/screens/controls/FilledLabel.h"
#include "TessarontKit/screens/controls/FocusRing.h"
#include "TessarontKit/screens/controls/Fonts.h"
#include "TessarontKit/screens/controls/Palette.h"
#include "TessarontKit/screens/controls/Shapes.h"
#include "TessarontKit/screens/controls/Spacing.h"
#include "TessarontKit/screens/controls/Styling.h"
#include "TessarontKit/screens/controls/TessarontButton.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace tessaront {

namespace {

QWidget* dividerLine(QWidget* parent) {
    auto* line = new QWidget(parent);
    line->setFixedHeight(1);
    Styling::fillBackground(*line, Palette::line());
    return line;
}

// The confirm badge of a tool that waits: warning text on a faint warning fill.
class BadgeButton : public QAbstractButton {
public:
    explicit BadgeButton(QWidget* parent) : QAbstractButton(parent) {
        setFont(Fonts::footnoteMedium());
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        setToolTip(Styling::text(ConnectionText::confirmTool));
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override {
        QFontMetrics metrics(font());
        return {metrics.horizontalAdvance(text()) + 12, metrics.height() + 4};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (!isEnabled())
            painter.setOpacity(0.5);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), Radius::small, Radius::small);
        painter.fillPath(shape, Palette::withOpacity(Palette::warning(), 0.16));
        painter.setPen(Palette::warning());
        painter.drawText(rect(), Qt::AlignCenter, text());
        painter.setOpacity(1);
        if (FocusRing::shows(*this))
            FocusRing::paint(painter, QRectF(rect()), Radius::small);
    }
};

}

GroupCard::GroupCard(ToolGroup group, const QString& title, ConnectionActions actions, QWidget* parent)
    : QWidget(parent), m_group(std::move(group)), m_title(title), m_actions(std::move(actions)) {
    setAccessibleName(title);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* head = new QWidget(this);
    head->setAutoFillBackground(false);
    auto* headRow = new QHBoxLayout(head);
    headRow->setContentsMargins(Insets::sides(Space::pt14, Space::pt12));
    headRow->setSpacing(Space::pt8);
    auto* words = new QVBoxLayout;
    words->setSpacing(Space::pt2);
    // The title may wrap too: with "Confirm all" and the mode menu beside it, the head is the
    // detail's widest row, and the project page at the window's least width has no room for it
    // on one line.
    words->addWidget(Styling::label(title, Fonts::bodyMedium(), Palette::text(), Styling::Wrap::yes, head));
    m_toolsLine = Styling::label({}, Fonts::caption(), Palette::secondaryText(), Styling::Wrap::yes, head);
    words->addWidget(m_toolsLine);
    headRow->addLayout(words, 1);
    m_confirmAll = new TessarontButton({}, ButtonKind::quiet, ButtonSize::small, ButtonWidth::hug, head);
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
                          head);
    headRow->addWidget(m_mode);
    layout->addWidget(head);
    m_rows = new QVBoxLayout;
    m_rows->setSpacing(0);
    layout->addLayout(m_rows);
}

void GroupCard::set(const Connector& connector) {
    // One copy for the card and all its rows: a row of its own would make it one per tool.
    m_connector = std::make_shared<const Connector>(connector);
    auto tools = ConnectionText::groupTools(connector, m_group);
    auto waiting = ConnectionText::groupToolsToConfirm(connector, m_group);
    Styling::setLabelText(*m_toolsLine, Styling::text(ConnectionText::toolsLine(tools.size(), waiting.size())));
    m_confirmAll->setVisible(!waiting.empty());
    m_confirmAll->setLabel(Styling::text(ConnectionText::confirmAll(waiting.size())));
    m_mode->set(ConnectionText::groupMode(connector, m_group), false);

    // Rows kept by name, in the connection's order; a row whose tool is gone goes with its divider.
    // A kept row stays shown. A new row is shown now only when the card is: a card not shown yet
    // shows and lays out all its rows at once when it is shown.
    std::map<std::string, ToolRow*> kept;
    while (auto* item = m_rows->takeAt(0))
        delete item;
    // On a card that is shown, each new row shown would lay out the card, and everything around
    // it, again: the card is laid out once, after the rows.
    bool shown = isVisible();
    if (shown)
        layout()->setEnabled(false);
    for (const auto& tool : tools) {
        if (kept.contains(tool.name))
            continue; // a repeated name is listed once
        auto found = m_byName.find(tool.name);
        ToolRow* row;
        if (found != m_byName.end()) {
            row = found->second;
            m_byName.erase(found);
        } else {
            row = new ToolRow(m_actions, this);
            row->setProperty("divider", QVariant::fromValue(dividerLine(this)));
        }
        bool made = row->isHidden();
        row->set(m_connector, tool);
        if (shown && made) {
            row->property("divider").value<QWidget*>()->show();
            row->show();
        }
        m_rows->addWidget(row->property("divider").value<QWidget*>());
        m_rows->addWidget(row);
        kept.emplace(tool.name, row);
    }
    if (shown) {
        layout()->setEnabled(true);
        layout()->invalidate();
    }
    for (auto& [name, row] : m_byName) {
        if (auto* line = row->property("divider").value<QWidget*>()) {
            line->hide();
            line->deleteLater();
        }
        row->hide();
        row->deleteLater();
    }
    m_byName = std::move(kept);
}

ToolRow* GroupCard::row(const std::string& toolName) const {
    auto found = m_byName.find(toolName);
    return found == m_byName.end() ? nullptr : found->second;
}

void GroupCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(bounds, Radius::group, Radius::group);
    painter.fillPath(shape, Palette::surface());
    // The head on the sidebar colour, clipped to the card's shape.
    int headBottom = m_rows->count() > 0 && m_rows->itemAt(0)->widget() ? m_rows->itemAt(0)->widget()->y()
                                                                         : height();
    painter.save();
    painter.setClipPath(shape);
    painter.fillRect(QRectF(0, 0, width(), headBottom), Palette::sidebar());
    painter.restore();
    painter.setPen(QPen(Palette::line(), 1));
    painter.drawPath(shape);
}

ToolRow::ToolRow(ConnectionActions actions, QWidget* parent) : QWidget(parent), m_actions(std::move(actions)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(Insets::sides(Space::pt14, Space::pt10));
    layout->setSpacing(Space::pt12);
    auto* column = new QVBoxLayout;
    column->setSpacing(Space::pt4);
    auto* top = new QHBoxLayout;
    top->setSpacing(Space::pt8);
    m_name = new ElidedLine(this);
    Styling::styleLabel(*m_name, {}, Fonts::code(), Palette::text(), Styling::Wrap::no);
    top->addWidget(m_name);
    m_badgeLabel = FilledLabel::badge(this);
    top->addWidget(m_badgeLabel);
    m_badgeButton = new BadgeButton(this);
    top->addWidget(m_badgeButton);
    connect(m_badgeButton, &QAbstractButton::clicked, this, [this] {
        // Held here: the answer may set this row again before the call returns.
        if (auto connector = m_connector; m_actions.confirm && connector)
            m_actions.confirm(*connector, ConnectorToolPolicy(m_tool));
    });
    top->addStretch(1);
    column->addLayout(top);
    // A long description wraps in its row rather than widening the page.
    m_description = Styling::label({}, Fonts::caption(), Palette::secondaryText(), Styling::Wrap::yes, this);
    column->addWidget(m_description);
    layout->addLayout(column, 1);
    layout->addSpacing(Space::pt8);
    m_mode = new ModeMenu({},
                          [this](const std::optional<ToolMode>& mode) {
                              if (auto connector = m_connector; m_actions.toolMode && connector)
                                  m_actions.toolMode(*connector, ConnectorToolPolicy(m_tool), mode);
                          },
                          this);
    layout->addWidget(m_mode);
}

void ToolRow::set(std::shared_ptr<const Connector> connector, const ConnectorToolPolicy& tool) {
    m_connector = std::move(connector);
    m_tool = tool;
    auto name = Styling::text(tool.name);
    setAccessibleName(name);
    Styling::setLabelText(*m_name, name);
    m_description->setVisible(tool.description.has_value());
    Styling::setLabelText(*m_description, Styling::text(tool.description.value_or("")));
    auto badge = ConnectionText::badge(tool);
    bool waits = ConnectionText::needsConfirm(tool);
    m_badgeLabel->setVisible(badge && !waits);
    m_badgeButton->setVisible(badge && waits);
    if (badge) {
        Styling::setLabelText(*m_badgeLabel, Styling::text(*badge));
        m_badgeButton->setText(Styling::text(*badge));
        m_badgeButton->setAccessibleName(Styling::text(*badge) + QStringLiteral(" ") + name);
        m_badgeButton->updateGeometry();
    }
    m_mode->setAccessibleName(name + Styling::text(ConnectionText::modeSuffix));
    m_mode->set(tool.effectiveMode, tool.mode.has_value());
}

QAbstractButton* ToolRow::confirmBadge() const { return m_badgeButton->isHidden() ? nullptr : m_badgeButton; }

}
