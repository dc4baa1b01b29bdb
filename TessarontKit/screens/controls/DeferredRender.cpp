#include "TessarontKit/screens/controls/DeferredRender.h"

#include <QEvent>
#include <QWidget>

namespace tessaront {

DeferredRender::DeferredRender(QWidget& view, std::function<void()> render)
    : QObject(&view), m_view(view), m_render(std::move(render)) {
    view.installEventFilter(this);
}

void DeferredRender::request() {
    if (!m_view.isVisible()) {
        m_pending = true;
        return;
    }
    m_pending = false;
    m_render();
}

bool DeferredRender::eventFilter(QObject* watched, QEvent* event) {
    // Rendered before the show is painted, so the first frame shows the model as it is now.
    if (watched == &m_view && event->type() == QEvent::Show && m_pending) {
        m_pending = false;
        m_render();
    }
    return QObject::eventFilter(watched, event);
}

}
