/*
 * Gives the settings sheets a common way to build the footer, make buttons and connect clicks.
 */
#include "TessarontScreens/settings/SettingsSheetFrame.h"

#include <QAbstractButton>

namespace tessaront {

TessarontButton* SettingsSheetFrame::endWith(std::optional<std::function<void()>> onCancel,
                                             const std::vector<TessarontButton*>& buttons, QAbstractButton* defaultButton) {
    auto* footer = addFooter(std::move(onCancel), 12);
    for (auto* b : buttons)
        footer->addTrailing(b);
    // Stored for defaultButton() to report; no key is bound to it here.
    m_default = defaultButton;
    return footer->cancelButton();
}

TessarontButton* SettingsSheetFrame::button(const QString& text, ButtonKind kind, QWidget* parent) {
    return new TessarontButton(text, kind, ButtonSize::regular, ButtonWidth::hug, parent);
}

void SettingsSheetFrame::onClick(QAbstractButton* button, QObject* context, std::function<void()> action) {
    QObject::connect(button, &QAbstractButton::clicked, context, [action = std::move(action)] {
        // Checked at each click, since calling an empty std::function throws
        // std::bad_function_call.
        if (action)
            action();
    });
}

}
