// ViewShowing: the work of one showing of a view. While the view is shown a scope of work is
// open for it; hiding the view, or its end, calls that scope off, and the next show opens a new
// one and hands it to the view's shown action, so a load started for one showing never lands
// once the view went away and is started again each time it comes back.
#pragma once

#include "TessarontKit/app/WorkScope.h"

#include <QObject>

#include <functional>

class QWidget;

namespace tessaront {

class ViewShowing : public QObject {
public:
    using Shown = std::function<void(WorkScope& showing)>;

    // Watches view's show and hide from now on; shown runs at each show (none: the view only
    // needs the token). A view shown already counts as shown now, without running shown.
    ViewShowing(QWidget& view, WorkContext work, Shown shown = {});
    ~ViewShowing() override;

    bool shown() const { return !m_scope.calledOff(); }
    // The scope of the showing under way (called off between showings).
    WorkScope& scope() { return m_scope; }
    CancellationToken token() const { return m_scope.token(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    WorkScope m_scope;
    Shown m_shown;
};

}
