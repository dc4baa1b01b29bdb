/*
 * Ties a work scope to a widget's Show and Hide events through an event filter, as a child of that
 * widget.
 */
#include "TessarontKit/screens/controls/ViewShowing.h"

#include <QEvent>
#include <QWidget>

namespace tessaront {

ViewShowing::ViewShowing(QWidget& view, WorkContext work, Shown shown)
    : QObject(&view), m_scope(work.queue, work.pool), m_shown(std::move(shown)) {
    // A view not visible yet starts called off, until its first Show event.
    if (!view.isVisible())
        m_scope.callOff();
    view.installEventFilter(this);
}

ViewShowing::~ViewShowing() { m_scope.callOff(); }

bool ViewShowing::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parent()) {
        if (event->type() == QEvent::Show) {
            m_scope.renew();
            if (m_shown)
                m_shown(m_scope);
        } else if (event->type() == QEvent::Hide) {
            m_scope.callOff();
        }
    }
    // The base filter returns false, so the view still handles the event itself.
    return QObject::eventFilter(watched, event);
}

}
