// DeferredRender: renders a view only while it is shown. A change of its model while the view is
// hidden (another section of the window, a tab not chosen) is noted and rendered once, when the
// view is shown again, so a hidden screen costs nothing however often its model changes; that
// render is laid out before the show is painted.
#pragma once

#include <QObject>

#include <functional>

class QWidget;

namespace tessaront {

class DeferredRender : public QObject {
public:
    // view outlives this object (it is usually its child).
    DeferredRender(QWidget& view, std::function<void()> render);

    // Renders now while the view is shown, else at its next show.
    void request();
    // Whether a change waits for the next show.
    bool pending() const { return m_pending; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& m_view;
    std::function<void()> m_render;
    bool m_pending = false;
};

}
