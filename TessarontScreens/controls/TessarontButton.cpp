/*
 * Measures and draws the application's button, both for the widget and for lists that paint
 * buttons without holding any. The static measure() and paint() do the work from a kind, a size
 * and a text; sizeHint() and paintEvent() only feed them the widget's own state. Both take font,
 * margins and icon gap from the same helpers, so a button given its measured size has room for its
 * whole label.
 */
#include "TessarontScreens/controls/TessarontButton.h"

#include "TessarontScreens/controls/FocusRing.h"
#include "TessarontScreens/controls/Fonts.h"
#include "TessarontScreens/controls/Palette.h"
#include "TessarontScreens/controls/Shapes.h"
#include "TessarontScreens/controls/Spacing.h"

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

// The danger fill is a faint tint under text in the full colour, and a quiet button has no fill,
// so only its words and icon show.
QColor fillColour(ButtonKind kind) {
    switch (kind) {
    case ButtonKind::primary: return Palette::accent();
    case ButtonKind::secondary: return Palette::surface();
    case ButtonKind::danger: return Palette::withOpacity(Palette::danger(), 0.16);
    case ButtonKind::quiet: return Qt::transparent;
    }
    return Qt::transparent;
}

constexpr int iconGap = Space::pt6;

}

TessarontButton::TessarontButton(const QString& text, ButtonKind kind, ButtonSize size, ButtonWidth width, QWidget* parent)
    : QAbstractButton(parent), m_kind(kind), m_size(size) {
    setFont(fontOf(size));
    setLabel(text);
    setCursor(Qt::PointingHandCursor);
    // Tab reaches it; a click leaves the focus where it was (in the input being typed in).
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(width == ButtonWidth::fill ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// Label and accessible name are compared separately because either can be set on its own through
// the base class; both must match for the call to be skipped.
void TessarontButton::setLabel(const QString& text) {
    // The same label neither lays the button's row out again nor repaints it.
    if (text == this->text() && text == accessibleName())
        return;
    setText(text);
    setAccessibleName(text);
    // The size hint depends on the text, so the surrounding layout has to ask for it again.
    updateGeometry();
    update();
}

namespace {

// Free functions of the size alone, so that the static measure() and paint() can use them without
// a button.
int sideMarginOf(ButtonSize size) { return size == ButtonSize::small ? Space::pt10 : Space::pt16; }
int minimumHeightOf(ButtonSize size) { return size == ButtonSize::small ? 28 : 36; }
double cornerRadiusOf(ButtonSize size) { return size == ButtonSize::small ? Radius::small : Radius::control; }

}

int TessarontButton::sideMargin() const { return sideMarginOf(m_size); }
int TessarontButton::minimumHeight() const { return minimumHeightOf(m_size); }
double TessarontButton::cornerRadius() const { return cornerRadiusOf(m_size); }

double TessarontButton::drawnOpacity() const {
    // Disabled is tested first, so it wins over a button that is still held down.
    if (!isEnabled())
        return 0.5;
    return isDown() ? 0.8 : 1.0;
}

QFont TessarontButton::fontOf(ButtonSize size) { return size == ButtonSize::small ? Fonts::captionMedium() : Fonts::calloutMedium(); }

QSize TessarontButton::measure(const QString& text, int iconSide, ButtonSize size) {
    QFontMetrics metrics(fontOf(size));
    int width = metrics.horizontalAdvance(text) + 2 * sideMarginOf(size);
    // The gap belongs to the icon: without one, the width is just the text and the two side
    // margins.
    if (iconSide > 0)
        width += iconSide + iconGap;
    // The fixed height is a lower limit: a regular button is 36 high with a font 20 high, but
    // grows to 40 with a font of that height.
    return {width, std::max(minimumHeightOf(size), metrics.height())};
}

QSize TessarontButton::sizeHint() const {
    return measure(text(), icon().isNull() ? 0 : iconSize().width(), m_size);
}

// Equal to the size hint, so a layout that honours minimum sizes does not squeeze the label.
QSize TessarontButton::minimumSizeHint() const { return sizeHint(); }

void TessarontButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paint(painter, rect(), text(), icon(), icon().isNull() ? 0 : iconSize().width(),
          Look{m_kind, m_size, drawnOpacity(), FocusRing::shows(*this)});
}

void TessarontButton::paint(QPainter& painter, const QRect& bounds, const QString& text, const QIcon& icon, int iconSide,
                            const Look& look) {
    // The painter may belong to a list that goes on drawing, so opacity, pen and font are put back
    // at the end.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Multiplies with the alpha of each colour: the danger fill of 0.16 on a pressed button shows
    // at 0.16 × 0.8 = 0.128.
    painter.setOpacity(look.opacity);
    double radius = cornerRadiusOf(look.size);
    // A line one wide is centred on its path, so the frame moves in by half: for bounds from 0 to
    // 100 it runs from 0.5 to 99.5, and the border covers whole pixels inside the bounds.
    QRectF frame = QRectF(bounds).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(frame, radius, radius);
    painter.fillPath(shape, fillColour(look.kind));
    if (look.kind == ButtonKind::secondary) {
        painter.setPen(QPen(Palette::line(), 1));
        painter.drawPath(shape);
    }
    if (look.focused)
        FocusRing::paint(painter, QRectF(bounds), radius);

    QFont shownFont = fontOf(look.size);
    QFontMetrics metrics(shownFont);
    bool withIcon = !icon.isNull() && iconSide > 0;
    // A button narrower than its words (a long address in a narrow window) cuts them with an
    // ellipsis; its accessible name stays whole.
    int room = bounds.width() - 2 * sideMarginOf(look.size) - (withIcon ? iconSide + iconGap : 0);
    // The text is measured first, so a label that just fits is drawn untouched.
    QString shownText = metrics.horizontalAdvance(text) > room ? metrics.elidedText(text, Qt::ElideRight, room) : text;
    int textWidth = metrics.horizontalAdvance(shownText);
    int contentWidth = textWidth + (withIcon ? iconSide + iconGap : 0);
    // Icon, gap and text are centred as one group: content 60 wide in a button 100 wide starts 20
    // from the left.
    int x = bounds.x() + (bounds.width() - contentWidth) / 2;
    if (withIcon) {
        QRect iconRect(x, bounds.y() + (bounds.height() - iconSide) / 2, iconSide, iconSide);
        icon.paint(&painter, iconRect);
        x += iconSide + iconGap;
    }
    painter.setPen(foreground(look.kind));
    painter.setFont(shownFont);
    // QRect::right() is the last column inside, 99 for a width of 100 from 0, hence the + 1. The
    // rectangle is at least as wide as the text, so rounding or a tight frame does not clip the
    // last letter.
    painter.drawText(QRect(x, bounds.y(), std::max(textWidth, bounds.right() + 1 - x - sideMarginOf(look.size)), bounds.height()),
                     Qt::AlignVCenter | Qt::AlignLeft, shownText);
    painter.restore();
}

}
