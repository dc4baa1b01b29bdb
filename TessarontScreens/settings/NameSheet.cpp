/*
 * Lets the user edit the account's name and send it to the settings model. The field starts from
 * the model's settings, each edit goes into m_name and redoes the Save button, and save sends
 * m_name as an update. Model changes come back through render, which touches the error line and
 * Save but not the typed text.
 */
#include "TessarontScreens/settings/NameSheet.h"

#include "TessarontKit/account/AccountText.h"
#include "TessarontKit/settings/SettingsModel.h"
#include "TessarontKit/frame/FrameText.h"
#include "TessarontScreens/controls/FormField.h"
#include "TessarontScreens/controls/SettingsRows.h"
#include "TessarontScreens/controls/SheetHeader.h"
#include "TessarontScreens/controls/Styling.h"
#include "foundation/text/Graphemes.h"

#include <QLabel>
#include <QVBoxLayout>

namespace tessaront {

namespace {

QString q(std::string_view text) { return Styling::text(text); }

}

NameSheet::NameSheet(std::shared_ptr<SettingsModel> model, std::function<void()> onClose, QWidget* parent)
    : SettingsSheetFrame(parent), m_model(std::move(model)), m_onClose(std::move(onClose)) {
    const auto& settings = m_model->state().settings;
    m_name = settings && settings->name ? *settings->name : std::string();
    body()->addWidget(sheetHeader(Styling::text(AccountText::nameTitle), Styling::text(AccountText::nameNote), this));
    m_field = new FormField({Styling::text(AccountText::nameField), Styling::text(AccountText::nameTitle)}, [this](const QString& text) {
        m_name = text.toStdString();
        render();
    }, this);
    m_field->setText(q(m_name));
    body()->addWidget(m_field);
    m_save = button(Styling::text(FrameText::save), ButtonKind::primary, this);
    // m_onClose is copied into the footer, not moved, as save hands it to its completion too.
    m_cancel = endWith(m_onClose, {m_save}, m_save);
    onClick(m_save, this, [this] { save(); });
    m_subscription = m_model->observe([this] { render(); });
    render();
}

void NameSheet::render() {
    const auto& state = m_model->state();
    showError(state.work.error);
    // longestName is inclusive: a count of 80 leaves Save enabled and 81 disables it.
    // m_name.size() would not do, since it counts UTF-8 bytes and é takes at least two.
    m_save->setEnabled(!state.work.busy() && Graphemes::count(m_name) <= longestName);
}

void NameSheet::save() {
    if (!m_save->isEnabled() || !m_model->state().settings)
        return;
    // The model trims the name and sends a blank one as none. The answer closes this sheet's
    // own presentation only, even when it comes after the sheet was closed.
    m_model->update([name = m_name](AccountSettings& settings) { settings.name = name; },
                    [close = m_onClose](const Ended& saved) {
                        // A failed save leaves the sheet open with the typed name, so it can be
                        // tried again.
                        if (saved.succeeded && close)
                            close();
                    });
}

}
