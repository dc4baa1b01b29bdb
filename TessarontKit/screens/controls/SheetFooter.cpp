/*
 * Stacks a hidden error label over a row of buttons and keeps the Tab order in step with that row.
 * The constructor lays down the fixed part, a stretch unless the row is filled and then Cancel if
 * there is one. Later buttons go in around it, and each addition ends in followRow.
 */
#include "TessarontKit/screens/controls/SheetFooter.h"

#include "TessarontKit/app/FrameText.h"
#include "TessarontKit/screens/controls/Fonts.h"
#include "TessarontKit/screens/controls/Palette.h"
#include "TessarontKit/screens/controls/Spacing.h"
#include "TessarontKit/screens/controls/Styling.h"
#include "TessarontKit/screens/controls/TessarontButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace tessaront {

SheetFooter::SheetFooter(std::optional<std::function<void()>> onCancel, int gap, QWidget* parent, Row row)
    : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(gap);
    m_error = Styling::label({}, Fonts::callout(), Palette::danger(), Styling::Wrap::yes, this);
    m_error->hide();
    layout->addWidget(m_error);
    m_row = new QHBoxLayout;
    m_row->setSpacing(Space::pt8);
    bool filled = row == Row::filled;
    if (!filled)
        m_row->addStretch(1);
    layout->addLayout(m_row);
    // No function at all means no Cancel button, while an empty function inside the optional gives
    // a Cancel that does nothing when clicked.
    if (!onCancel)
        return;
    m_cancel = new TessarontButton(Styling::text(FrameText::cancel), filled ? ButtonKind::secondary : ButtonKind::quiet,
                                   ButtonSize::regular, filled ? ButtonWidth::fill : ButtonWidth::hug, this);
    connect(m_cancel, &QAbstractButton::clicked, this, [onCancel = std::move(*onCancel)] {
        if (onCancel)
            onCancel();
    });
    m_row->addWidget(m_cancel);
}

void SheetFooter::addLeading(QAbstractButton* button) {
    // m_leading counts the buttons already at the start: the first goes in at 0, the second at 1,
    // each pushing the stretch and Cancel along.
    m_row->insertWidget(m_leading++, button);
    followRow();
}

void SheetFooter::addTrailing(QAbstractButton* button) {
    m_row->addWidget(button);
    followRow();
}

// Tab goes through the buttons as the row shows them, whatever order they were made in.
void SheetFooter::followRow() {
    QWidget* previous = nullptr;
    for (int i = 0; i < m_row->count(); ++i) {
        auto* widget = m_row->itemAt(i)->widget();
        // The stretch is an item without a widget and has no place in the Tab order.
        if (!widget)
            continue;
        // Links neighbours in pairs: for a row of A, Cancel and B, first A to Cancel, then Cancel
        // to B.
        if (previous)
            QWidget::setTabOrder(previous, widget);
        previous = widget;
    }
}

void SheetFooter::setError(const std::optional<std::string>& error) {
    // Without an error the old text stays in the label, which is only hidden.
    if (error)
        Styling::setLabelText(*m_error, Styling::text(*error));
    m_error->setVisible(error.has_value());
}

}
