// SheetFooter: the end of every sheet: its error line (shown only with an error) over its row of
// buttons, 8 apart. The row holds the sheet's leading buttons (Remove role), a flexible space,
// Cancel and the sheet's own buttons (Save); Cancel is made here, once for every sheet. In a
// filled row Cancel and the sheet's buttons share the width between them (the answer sheet).
#pragma once

#include <QWidget>

#include <functional>
#include <optional>
#include <string>

class QAbstractButton;
class QHBoxLayout;
class QLabel;

namespace tessaront {

class TessarontButton;

class SheetFooter : public QWidget {
public:
    enum class Row { trailing, filled };

    // onCancel: what Cancel does (the sheet's close); none: the sheet has no Cancel. gap: the
    // space between the error line and the buttons.
    SheetFooter(std::optional<std::function<void()>> onCancel, int gap, QWidget* parent, Row row = Row::trailing);

    // A button before the flexible space, after the leading ones added before it.
    void addLeading(QAbstractButton* button);
    // A button after Cancel, after the trailing ones added before it.
    void addTrailing(QAbstractButton* button);
    void setError(const std::optional<std::string>& error);

    // None when the sheet has no Cancel.
    TessarontButton* cancelButton() const { return m_cancel; }
    QLabel* errorLine() const { return m_error; }

private:
    void followRow();

    QHBoxLayout* m_row = nullptr;
    QLabel* m_error = nullptr;
    TessarontButton* m_cancel = nullptr;
    int m_leading = 0;
};

}
