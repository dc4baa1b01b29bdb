/*
 * Fills itself with the surface colour and lays out one column, which addFooter ends with a
 * SheetFooter.
 */
#include "TessarontKit/screens/controls/SheetFrame.h"

#include "TessarontKit/screens/controls/Palette.h"
#include "TessarontKit/screens/controls/Spacing.h"
#include "TessarontKit/screens/controls/Styling.h"

#include <QVBoxLayout>

namespace tessaront {

SheetFrame::SheetFrame(int spacing, QWidget* parent) : QWidget(parent) {
    Styling::fillBackground(*this, Palette::surface());
    m_body = new QVBoxLayout(this);
    m_body->setContentsMargins(Insets::box);
    m_body->setSpacing(spacing);
}

SheetFooter* SheetFrame::addFooter(std::optional<std::function<void()>> onCancel, std::optional<int> gap) {
    m_footer = new SheetFooter(std::move(onCancel), gap.value_or(m_body->spacing()), this);
    // The footer lands after whatever the column holds at this moment, so the other parts have to
    // be added first.
    m_body->addWidget(m_footer);
    return m_footer;
}

}
