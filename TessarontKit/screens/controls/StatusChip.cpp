#include "TessarontKit/screens/controls/StatusChip.h"

#include "TessarontKit/screens/controls/Fonts.h"
#include "TessarontKit/screens/controls/Lucide.h"
#include "TessarontKit/screens/controls/Palette.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace tessaront {

namespace {

constexpr int iconSide = 12;
constexpr int gap = 4;
constexpr int sideMargin = 8;
constexpr int topMargin = 3;

}

StatusChip::StatusChip(const Escalation& escalation, QWidget* parent) : QWidget(parent) {
    m_icon = escalation.status == EscalationStatus::open;
    m_colour = m_icon ? Palette::warning() : Palette::secondaryText();
    m_label = m_icon ? QStringLiteral("NEEDS YOU") : QString::fromStdString(escalation.status.rawValue()).toUpper();
    setFont(Fonts::system(11, QFont::DemiBold, 0.5));
    setAccessibleName(m_label);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize StatusChip::sizeHint() const {
    QFontMetrics metrics(font());
    int width = 2 * sideMargin + metrics.horizontalAdvance(m_label) + (m_icon ? iconSide + gap : 0);
    int height = 2 * topMargin + std::max(metrics.height(), m_icon ? iconSide : 0);
    return {width, height};
}

void StatusChip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 6, 6);
    painter.fillPath(shape, Palette::withOpacity(m_colour, 0.14));
    int x = sideMargin;
    if (m_icon) {
        painter.save();
        painter.translate(x, (height() - iconSide) / 2.0);
        painter.setPen(m_colour);
        LucideIcons::drawIcon(Lucide::triangleAlert, painter, iconSide);
        painter.restore();
        x += iconSide + gap;
    }
    painter.setPen(m_colour);
    painter.setFont(font());
    painter.drawText(QRect(x, 0, width() - x, height()), Qt::AlignVCenter | Qt::AlignLeft, m_label);
}

}
