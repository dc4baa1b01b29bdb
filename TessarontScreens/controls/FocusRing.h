// FocusRing: the keyboard focus ring every custom control draws. Two rings along the control's
// own rounded shape: the accent colour at its edge and the page colour just inside, so the ring
// shows on dark controls and on the accent fill of a primary button alike. It shows while the
// focus was last moved by the keyboard, as Qt's own styles do: the focus a window hands out when
// it opens, or a click, shows none until a key moves it.
#pragma once

#include <QRectF>

class QPainter;
class QWidget;

namespace tessaront::FocusRing {

inline constexpr double width = 2;

// Whether widget shows its ring now: it has the focus, is enabled, and its window's focus was
// last moved from the keyboard.
bool shows(const QWidget& widget);
// Marks widget's window as moved by the keyboard (a move of the focus by arrow keys, or the
// focus handed on when the control that had it went away), so the ring shows.
void markKeyboardMove(QWidget& widget);

// Draws the ring inside bounds, along a rounded rectangle of radius.
void paint(QPainter& painter, const QRectF& bounds, double radius);

}
