// SheetFrame: the frame of a form sheet: the surface colour, 24 of padding, its parts in one
// column (the header first) and the standard footer at its end.
#pragma once

#include "TessarontKit/screens/controls/SheetFooter.h"

#include <QWidget>

#include <functional>
#include <optional>

class QVBoxLayout;

namespace tessaront {

class SheetFrame : public QWidget {
public:
    // spacing: between the parts of the column.
    SheetFrame(int spacing, QWidget* parent);

    // The column the sheet's parts go in.
    QVBoxLayout* body() const { return m_body; }
    // Ends the column with the footer, whose Cancel runs onCancel (none: no Cancel); gap between
    // its error line and its buttons (none: the column's spacing).
    SheetFooter* addFooter(std::optional<std::function<void()>> onCancel, std::optional<int> gap = std::nullopt);
    SheetFooter* footer() const { return m_footer; }

private:
    QVBoxLayout* m_body = nullptr;
    SheetFooter* m_footer = nullptr;
};

}
