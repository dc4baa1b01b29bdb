// SettingsSheetFrame: the frame every sheet of the settings page shares. Each sheet keeps only
// what is typed in it (new for each presentation) and reads the rest from its model or the account
// session; closing is its presenter's, through the close action it was given, which closes only
// the presentation that sheet belongs to.
#pragma once

#include "TessarontScreens/controls/SheetFrame.h"
#include "TessarontScreens/controls/TessarontButton.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QAbstractButton;
class QLabel;

namespace tessaront {

// The frame every settings sheet shares: the sheet frame with its parts 18 apart, and the footer
// with its error line 12 above the buttons at the trailing edge.
class SettingsSheetFrame : public SheetFrame {
public:
    explicit SettingsSheetFrame(QWidget* parent) : SheetFrame(18, parent) {}
    QAbstractButton* defaultButton() const { return m_default; }
    QLabel* errorLine() const { return footer()->errorLine(); }

protected:
    // Ends the sheet with the footer: Cancel running onCancel (none: no Cancel), then buttons, left
    // to right; returns Cancel.
    TessarontButton* endWith(std::optional<std::function<void()>> onCancel, const std::vector<TessarontButton*>& buttons,
                             QAbstractButton* defaultButton);
    void showError(const std::optional<std::string>& error) { footer()->setError(error); }
    // A settings sheet's button of kind at its regular size, as wide as its text.
    static TessarontButton* button(const QString& text, ButtonKind kind, QWidget* parent);
    // Runs action, when there is one, each time button is clicked while context lives.
    static void onClick(QAbstractButton* button, QObject* context, std::function<void()> action);

private:
    QAbstractButton* m_default = nullptr;
};

}
