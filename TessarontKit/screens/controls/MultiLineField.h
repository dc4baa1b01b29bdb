// MultiLineField: the screens' one text field of several lines, in the field frame. Tab leaves
// it and Escape goes to the sheet. Return goes on to the sheet (its default button) and
// Shift+Return starts a new line; a field for long texts instead takes Return as a new line and
// Ctrl+Return as its onSubmit. A growing field's height follows its wrapped text between its
// fewest and most lines, then it scrolls.
#pragma once

#include "TessarontKit/screens/controls/FieldFrame.h"

#include <QPlainTextEdit>

#include <functional>
#include <optional>

namespace tessaront {

class MultiLineField : public QPlainTextEdit {
public:
    enum class Return { goesOn, newLine };
    struct Lines {
        int fewest = 2;
        int most = 4;
    };
    struct Look {
        Return returnKey = Return::goesOn;
        // none: the field keeps the height its layout gives it.
        std::optional<Lines> grows = Lines{};
        FieldFrame::Padding padding;
    };

    explicit MultiLineField(Look look, QWidget* parent = nullptr);

    // Ctrl+Return in a field whose Return is a new line.
    std::function<void()> onSubmit;

protected:
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void fit();

    Look m_look;
};

}
