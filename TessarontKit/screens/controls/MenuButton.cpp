/*
 * Draws a bordered button and opens a QMenu under it. Choosing an entry reports its position
 * through onChoose and leaves the label as it is, so the owner calls setLabel() to show a new
 * choice. sizeHint() and paintEvent() add up the same paddings, gap and chevron, so a change to
 * one must be made in the other.
 */
#include "TessarontKit/screens/controls/MenuButton.h"

#include "TessarontKit/screens/controls/FocusRing.h"
#include "TessarontKit/screens/controls/Fonts.h"
#include "TessarontKit/screens/controls/Lucide.h"
#include "TessarontKit/screens/controls/Palette.h"
#include "TessarontKit/screens/controls/Shapes.h"
#include "TessarontKit/screens/controls/Spacing.h"

#include <QMenu>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace tessaront {

namespace {

constexpr int sidePadding = Space::pt11;
constexpr int gap = Space::pt8;
constexpr int chevron = 14;
constexpr int buttonHeight = 32;

}

MenuButton::MenuButton(const QString& name, std::function<void(int)> onChoose, QWidget* parent)
    : QAbstractButton(parent), m_name(name), m_onChoose(std::move(onChoose)) {
    setFont(Fonts::caption());
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    m_menu = new QMenu(this);
    m_menu->setAccessibleName(name);
    // clicked also comes from the keyboard, so the mouse and the keys open the menu by the same
    // path.
    connect(this, &QAbstractButton::clicked, this, [this] { popUp(); });
}

void MenuButton::setLabel(const QString& label) {
    if (label == text())
        return;
    setText(label);
    setAccessibleName(m_name + QStringLiteral(": ") + label);
    // The ideal width follows the label, so the layout has to ask for it again.
    updateGeometry();
    update();
}

void MenuButton::setEntries(const QStringList& entries) {
    // Leaving an unchanged list alone keeps a menu that is open from losing its actions.
    if (entries == m_entries)
        return;
    m_entries = entries;
    // clear() deletes the actions the menu owns, and their connections go with them, so no old
    // position is reported.
    m_menu->clear();
    for (int i = 0; i < entries.size(); ++i) {
        auto* action = m_menu->addAction(entries[i]);
        connect(action, &QAction::triggered, this, [this, i] {
            if (m_onChoose)
                m_onChoose(i);
        });
    }
}

void MenuButton::popUp() {
    if (m_entries.isEmpty())
        return;
    m_menu->popup(mapToGlobal(QPoint(0, this->height())));
}

QSize MenuButton::sizeHint() const {
    QFontMetrics metrics(font());
    return {sidePadding + metrics.horizontalAdvance(text()) + gap + chevron + sidePadding, buttonHeight};
}

// Narrower than its label, the button cuts the label with an ellipsis and keeps its chevron.
QSize MenuButton::minimumSizeHint() const {
    QFontMetrics metrics(font());
    return {sidePadding + metrics.horizontalAdvance(QStringLiteral("\u2026")) + gap + chevron + sidePadding, buttonHeight};
}

void MenuButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(bounds, Radius::control, Radius::control);
    painter.fillPath(shape, isDown() ? Palette::withOpacity(Palette::surface(), 0.8) : Palette::surface());
    painter.setPen(QPen(Palette::line(), 1));
    painter.drawPath(shape);
    painter.setFont(font());
    painter.setPen(Palette::text());
    QFontMetrics metrics(font());
    // At the ideal width this equals the label's own width, so nothing is cut.
    int room = std::max(0, width() - sidePadding - gap - chevron - sidePadding);
    QString shown = metrics.horizontalAdvance(text()) > room ? metrics.elidedText(text(), Qt::ElideRight, room) : text();
    int textWidth = metrics.horizontalAdvance(shown);
    painter.drawText(QRect(sidePadding, 0, textWidth + 1, this->height()), Qt::AlignVCenter | Qt::AlignLeft, shown);
    painter.drawPixmap(QPoint(sidePadding + textWidth + gap, (this->height() - chevron) / 2),
                       LucideIcons::image(Lucide::chevronDown, chevron, Palette::secondaryText(), devicePixelRatioF()));
    if (FocusRing::shows(*this))
        FocusRing::paint(painter, QRectF(rect()), Radius::control);
}

}
