/*
 * Paints a checkable button as a capsule track with a round knob, reading the checked state that
 * QAbstractButton keeps and flips on a click. The position of the knob and both colours follow
 * from that state at each paint, with no animation between the two.
 */
#include "TessarontKit/screens/controls/ToggleSwitch.h"

#include "TessarontKit/screens/controls/FocusRing.h"
#include "TessarontKit/screens/controls/Palette.h"
#include "TessarontKit/screens/controls/Shapes.h"

#include <QPainter>
#include <QPainterPath>

namespace tessaront {

ToggleSwitch::ToggleSwitch(const QString& accessibleLabel, QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
    setAccessibleName(accessibleLabel);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// The track is 36 by 20; around it, room for the focus ring.
QSize ToggleSwitch::sizeHint() const { return {42, 26}; }

void ToggleSwitch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(isEnabled() ? 1.0 : 0.5);
    // At the hinted 42 by 26 this leaves a track of 36 by 20 starting at 3, 3.
    QRectF track = QRectF(rect()).adjusted(3, 3, -3, -3);
    QPainterPath capsule;
    capsule.addRoundedRect(track, Radius::capsule(track.height()), Radius::capsule(track.height()));
    painter.fillPath(capsule, isChecked() ? Palette::accent() : Palette::line());
    // The knob is 20 - 4 = 16 across, 2 inside the track. Its left edge is at 3 + 2 = 5 when off
    // and at 39 - 2 - 16 = 21 when on.
    double knob = track.height() - 4;
    double x = isChecked() ? track.right() - 2 - knob : track.left() + 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(isChecked() ? Palette::onAccent() : Palette::text());
    painter.drawEllipse(QRectF(x, track.top() + 2, knob, knob));
    if (FocusRing::shows(*this))
        FocusRing::paint(painter, QRectF(rect()), Radius::capsule(height()));
}

}
