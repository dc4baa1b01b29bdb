/*
 * Runs the change of email in two phases, told apart by m_sent. At first the sheet takes an
 * address and sendLink() checks it and runs the request on the sheet's AuthStep; after a success
 * the note appears and the primary button only closes the sheet. The step reports its changes
 * through the subscription, and render() derives every widget's state from the step and m_sent.
 */
#include "TessarontScreens/settings/EmailSheet.h"

#include "TessarontKit/account/AccountText.h"
#include "TessarontKit/account/AuthService.h"
#include "TessarontKit/frame/FrameText.h"
#include "TessarontScreens/controls/Fonts.h"
#include "TessarontScreens/controls/FormField.h"
#include "TessarontScreens/controls/Palette.h"
#include "TessarontScreens/controls/SettingsRows.h"
#include "TessarontScreens/controls/SheetHeader.h"
#include "TessarontScreens/controls/Styling.h"

#include <QLabel>
#include <QVBoxLayout>

namespace tessaront {

namespace {

QString q(std::string_view text) { return Styling::text(text); }

}

EmailSheet::EmailSheet(AccountSheetServices services, std::function<void()> onClose, QWidget* parent)
    : SettingsSheetFrame(parent), m_services(services), m_onClose(std::move(onClose)), m_step(services.step) {
    body()->addWidget(sheetHeader(q(AccountText::changeEmailTitle), q(AccountText::changeEmailNote), this));
    m_field = new FormField({Styling::text(AccountText::newEmailField), Styling::text(AccountText::emailPlaceholder)},
                            [this](const QString& text) { m_email = text.toStdString(); }, this);
    body()->addWidget(m_field);
    m_note = Styling::label(q(AccountText::linkSent), Fonts::callout(), Palette::accent(), Styling::Wrap::yes, this);
    body()->addWidget(m_note);
    m_primary = button(q(AccountText::sendLink), ButtonKind::primary, this);
    // onClose is copied here, not moved, because the primary button calls it too once the link is
    // sent.
    m_cancel = endWith(m_onClose, {m_primary}, m_primary);
    onClick(m_primary, this, [this] {
        if (!m_sent)
            sendLink();
        else if (m_onClose)
            m_onClose();
    });
    m_subscription = m_step->observe([this] { render(); });
    render();
}

void EmailSheet::render() {
    const auto& state = m_step->state();
    showError(state.error());
    m_field->setEnabled(!m_sent && !state.busy());
    m_note->setVisible(m_sent);
    m_cancel->setVisible(!m_sent);
    m_primary->setLabel(m_sent ? Styling::text(FrameText::done) : q(AccountText::sendLink));
    // Once the link is sent the button closes the sheet, so it stays enabled whatever the step is
    // doing.
    m_primary->setEnabled(m_sent || !state.busy());
}

void EmailSheet::sendLink() {
    if (m_sent || m_step->state().busy())
        return;
    const auto& user = m_services.user.get();
    // Without a signed-in user there is no current address to check the new one against.
    auto current = user ? user->email : std::nullopt;
    if (auto problem = AccountText::emailProblem(m_email, current)) {
        // A refused address goes to the step as its error and no request is made.
        m_step->refuse(*problem);
        return;
    }
    auto* auth = &m_services.auth;
    // The work gets the service and a copy of the address, so it reads none of the sheet's members
    // while it runs.
    m_step->run([auth, email = m_email](const CancellationToken& cancel) { auth->changeEmail(email, cancel); },
                [this](const Ended& sent) {
                    // The step belongs to this sheet: when it runs, the sheet is still there.
                    if (!sent.succeeded)
                        return;
                    // Set only on success. After a failure the sheet stays in its first phase, and
                    // the address can be corrected and sent again.
                    m_sent = true;
                    // Return now means Done.
                    render();
                });
}

}
