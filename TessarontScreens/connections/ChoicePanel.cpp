#include "TessarontScreens/connections/ChoicePanel.h"

#include "TessarontScreens/controls/FocusRing.h"
#include "TessarontScreens/controls/Palette.h"

#include <QChildEvent>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QPainterPath>

namespace tessaront {

ChoicePanel::ChoicePanel(const QString& accessibleName, Look look, QWidget* parent)
    : ChoiceButton(parent), m_look(std::move(look)) {
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(accessibleName);
    setCursor(Qt::PointingHandCursor);
    // Panels in a row share its width down to their content's least, their words wrapping (a
    // button's own policy keeps it at its natural width, which makes a row of three wider than a
    // sheet), and grow as high as the wrapped words need.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

QSize ChoicePanel::sizeHint() const { return layout() ? layout()->sizeHint() : QSize(40, 20); }
QSize ChoicePanel::minimumSizeHint() const { return layout() ? layout()->minimumSize() : QSize(20, 20); }

void ChoicePanel::childEvent(QChildEvent* event) {
    ChoiceButton::childEvent(event);
    if (event->type() == QEvent::ChildPolished)
        if (auto* label = qobject_cast<QLabel*>(event->child()))
            label->setForegroundRole(QPalette::WindowText);
}

void ChoicePanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(0.5);
    QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(bounds, m_look.radius, m_look.radius);
    painter.fillPath(shape, isChecked() ? m_look.checkedFill : m_look.fill);
    if (auto border = isChecked() ? m_look.checkedBorder : m_look.border) {
        painter.setPen(QPen(*border, 1));
        painter.drawPath(shape);
    }
    painter.setOpacity(1);
    if (FocusRing::shows(*this))
        FocusRing::paint(painter, QRectF(rect()), m_look.radius);
}

}
