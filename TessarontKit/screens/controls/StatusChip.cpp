/*
 * Turns an escalation into a label, a colour and an icon flag, then measures and paints from those
 * three alone. The widget keeps them as members and passes them to the same helpers that measure
 * and paintAt use without a widget, so a chip drawn straight onto another painter matches the
 * widget. Measuring and painting share one set of constants and one font, and have to change
 * together.
 */
#include "TessarontKit/screens/controls/StatusChip.h"

#include "TessarontKit/inbox/InboxText.h"
#include "TessarontKit/screens/controls/Fonts.h"
#include "TessarontKit/screens/controls/Lucide.h"
#include "TessarontKit/screens/controls/Palette.h"
#include "TessarontKit/screens/controls/Styling.h"
#include "TessarontKit/screens/controls/Shapes.h"
#include "TessarontKit/screens/controls/Spacing.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace tessaront {

namespace {

constexpr int iconSide = 12;
constexpr int gap = Space::pt4;
constexpr int sideMargin = Space::pt8;
constexpr int topMargin = Space::pt3;

struct Look {
    QString label;
    QColor colour;
    bool icon = false;
};

Look lookOf(const Escalation& escalation) {
    bool open = escalation.status == EscalationStatus::open;
    return {Styling::text(InboxText::statusChip(escalation.status)),
            open ? Palette::warning() : Palette::secondaryText(), open};
}

QFont chipFont() { return Fonts::sectionLabel(); }

// A label 60 wide gives 2 * 8 + 60 = 76, and with the icon 76 + 12 + 4 = 92. The height is the
// taller of text and icon, plus 3 above and below.
QSize sizeOf(const Look& look) {
    QFontMetrics metrics(chipFont());
    int width = 2 * sideMargin + metrics.horizontalAdvance(look.label) + (look.icon ? iconSide + gap : 0);
    int height = 2 * topMargin + std::max(metrics.height(), look.icon ? iconSide : 0);
    return {width, height};
}

void paintLook(QPainter& painter, const QRect& bounds, const Look& look) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(bounds), Radius::small, Radius::small);
    painter.fillPath(shape, Palette::withOpacity(look.colour, 0.14));
    int x = bounds.x() + sideMargin;
    if (look.icon) {
        // The inner save keeps the icon's translation from shifting the text drawn after it.
        painter.save();
        painter.translate(x, bounds.y() + (bounds.height() - iconSide) / 2.0);
        painter.setPen(look.colour);
        LucideIcons::drawIcon(Lucide::triangleAlert, painter, iconSide);
        painter.restore();
        x += iconSide + gap;
    }
    painter.setPen(look.colour);
    painter.setFont(chipFont());
    // QRect::right() is x + width - 1, so 1 is added back to reach the chip's true right edge.
    painter.drawText(QRect(x, bounds.y(), bounds.right() + 1 - x, bounds.height()), Qt::AlignVCenter | Qt::AlignLeft,
                     look.label);
    painter.restore();
}

}

StatusChip::StatusChip(const Escalation& escalation, QWidget* parent) : QWidget(parent) {
    setFont(chipFont());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    set(escalation);
}

void StatusChip::set(const Escalation& escalation) {
    auto look = lookOf(escalation);
    // An unchanged look costs no new layout or paint. An empty label never counts as unchanged, so
    // the first call on a fresh chip goes through.
    if (look.label == m_label && look.colour == m_colour && look.icon == m_icon && !m_label.isEmpty())
        return;
    m_label = look.label;
    m_colour = look.colour;
    m_icon = look.icon;
    setAccessibleName(m_label);
    updateGeometry();
    update();
}

QSize StatusChip::sizeHint() const { return sizeOf({m_label, m_colour, m_icon}); }

void StatusChip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintLook(painter, rect(), {m_label, m_colour, m_icon});
}

QSize StatusChip::measure(const Escalation& escalation) { return sizeOf(lookOf(escalation)); }

QSize StatusChip::paintAt(QPainter& painter, QPoint topLeft, const Escalation& escalation) {
    auto look = lookOf(escalation);
    auto size = sizeOf(look);
    paintLook(painter, QRect(topLeft, size), look);
    return size;
}

}
