/*
 * Answers both size hints from the current page and asks for a new layout whenever that page
 * changes.
 */
#include "TessarontKit/screens/controls/PageStack.h"

namespace tessaront {

PageStack::PageStack(QWidget* parent) : QStackedWidget(parent) {
    connect(this, &QStackedWidget::currentChanged, this, [this] { updateGeometry(); });
}

QSize PageStack::sizeHint() const {
    auto* page = currentWidget();
    return page ? page->sizeHint() : QStackedWidget::sizeHint();
}

QSize PageStack::minimumSizeHint() const {
    auto* page = currentWidget();
    // minimumSizeHint leaves out a minimum set with setMinimumSize, so the larger of the two is
    // taken.
    return page ? page->minimumSizeHint().expandedTo(page->minimumSize()) : QStackedWidget::minimumSizeHint();
}

}
