#include "TessarontKit/screens/controls/DeferredRender.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

namespace tessaront {

namespace {

// Enough for the deepest page: its widget, the scroll area, the section, the stack.
constexpr int settleRounds = 4;

}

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
    // Rendered before the show is painted, so the first frame shows the model as it is now. The
    // view's layouts were settled before its show: what the render changed (a text that wraps
    // over more lines in a scrolled page) is laid out now, each round one level further, instead
    // of over the next turns of the event loop, which would paint the first frames clipped. Only
    // the widgets' own events are sent: work posted to the main queue waits its turn.
    if (watched == &m_view && event->type() == QEvent::Show && m_pending) {
        m_pending = false;
        m_render();
        auto* window = m_view.window();
        for (int round = 0; round < settleRounds; ++round) {
            QCoreApplication::sendPostedEvents(window, 0);
            for (auto* widget : window->findChildren<QWidget*>())
                QCoreApplication::sendPostedEvents(widget, 0);
        }
    }
    return QObject::eventFilter(watched, event);
}

}
