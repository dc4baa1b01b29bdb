/*
 * Draws a push button by hand on top of QAbstractButton, which supplies the clicks and the pressed
 * and enabled states. The kind picks the colours, while the size picks the font, margins, least
 * height and corner radius. sizeHint and paintEvent both add up text, icon and gap, so a change to
 * one sum needs the same change in the other.
 */
#include "TessarontKit/screens/controls/TessarontButton.h"

#include "TessarontKit/screens/controls/FocusRing.h"
#include "TessarontKit/screens/controls/Fonts.h"
#include "TessarontKit/screens/controls/Palette.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace tessaront {

namespace {

QColor foreground(ButtonKind kind) {
    switch (kind) {
    case ButtonKind::primary: return Palette::onAccent();
    case ButtonKind::danger: return Palette::danger();
    case ButtonKind::secondary:
    case ButtonKind::quiet: return Palette::text();
    }
    return Palette::text();
}

QColor fillColour(ButtonKind kind) {
    switch (kind) {
    case ButtonKind::primary: return Palette::accent();
    case ButtonKind::secondary: return Palette::surface();
    case ButtonKind::danger: return Palette::withOpacity(Palette::danger(), 0.16);
    case ButtonKind::quiet: return Qt::transparent;
    }
    return Qt::transparent;
}

constexpr int iconGap = 6;

}

TessarontButton::TessarontButton(const QString& text, ButtonKind kind, ButtonSize size, ButtonWidth width, QWidget* parent)
    : QAbstractButton(parent), m_kind(kind), m_size(size) {
    setFont(Fonts::system(size == ButtonSize::small ? 13 : 14, QFont::Medium));
    setLabel(text);
    setCursor(Qt::PointingHandCursor);
    // Tab reaches it; a click leaves the focus where it was (in the input being typed in).
    setFocusPolicy(Qt::TabFocus);
    // The height is fixed at the hint in both cases; only a fill button takes extra width from its
    // layout.
    setSizePolicy(width == ButtonWidth::fill ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// The hint depends on the text, so the layout is told as well as the paint.
void TessarontButton::setLabel(const QString& text) {
    setText(text);
    setAccessibleName(text);
    updateGeometry();
    update();
}

int TessarontButton::sideMargin() const { return m_size == ButtonSize::small ? 10 : 16; }
int TessarontButton::minimumHeight() const { return m_size == ButtonSize::small ? 28 : 36; }
double TessarontButton::cornerRadius() const { return m_size == ButtonSize::small ? 6 : 8; }

// Applies to everything paintEvent draws, the focus ring included. Disabled is tested first, so it
// wins over pressed.
double TessarontButton::drawnOpacity() const {
    if (!isEnabled())
        return 0.5;
    return isDown() ? 0.8 : 1.0;
}

// A small button with text 50 wide asks for 50 + 2 * 10 = 70; an icon 16 wide makes it 70 + 16 + 6
// = 92.
QSize TessarontButton::sizeHint() const {
    QFontMetrics metrics(font());
    int width = metrics.horizontalAdvance(text()) + 2 * sideMargin();
    if (!icon().isNull())
        width += iconSize().width() + iconGap;
    return {width, std::max(minimumHeight(), metrics.height())};
}

QSize TessarontButton::minimumSizeHint() const { return sizeHint(); }

void TessarontButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(drawnOpacity());
    // The half-pixel inset centres the one-pixel border on whole pixels, so it stays sharp and
    // inside the widget.
    QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(frame, cornerRadius(), cornerRadius());
    painter.fillPath(shape, fillColour(m_kind));
    if (m_kind == ButtonKind::secondary) {
        painter.setPen(QPen(Palette::line(), 1));
        painter.drawPath(shape);
    }
    if (FocusRing::shows(*this))
        FocusRing::paint(painter, QRectF(rect()), cornerRadius());

    QFontMetrics metrics(font());
    int textWidth = metrics.horizontalAdvance(text());
    int contentWidth = textWidth + (icon().isNull() ? 0 : iconSize().width() + iconGap);
    // Icon and text are centred as one group: at width 100 with content 72 wide, drawing starts at
    // x = 14.
    int x = (width() - contentWidth) / 2;
    if (!icon().isNull()) {
        QRect iconRect(x, (height() - iconSize().height()) / 2, iconSize().width(), iconSize().height());
        icon().paint(&painter, iconRect);
        x += iconSize().width() + iconGap;
    }
    painter.setPen(foreground(m_kind));
    painter.setFont(font());
    // The rectangle is never narrower than the text, so a button squeezed below its hint does not
    // cut the label at the side margin.
    painter.drawText(QRect(x, 0, std::max(textWidth, width() - x - sideMargin()), height()),
                     Qt::AlignVCenter | Qt::AlignLeft, text());
}

}
