/*
 * Takes a new password typed twice, checks it and sets it through the account service. save reads
 * both fields only when it runs; a problem goes to the step as a refusal, otherwise the step runs
 * setPassword and the sheet's close action follows on success. The step's observer calls render,
 * which shows the error and locks Save while work runs.
 */
#include "TessarontScreens/settings/PasswordSheet.h"

#include "TessarontKit/account/AccountText.h"
#include "TessarontKit/account/AuthService.h"
#include "TessarontScreens/controls/Fonts.h"
#include "TessarontScreens/controls/Palette.h"
#include "TessarontScreens/controls/SettingsRows.h"
#include "TessarontScreens/controls/SheetHeader.h"
#include "TessarontScreens/controls/Spacing.h"
#include "TessarontScreens/controls/Styling.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace tessaront {

namespace {

QString q(std::string_view text) { return Styling::text(text); }

QLabel* fieldLabel(const QString& text, QWidget* parent) {
    return Styling::label(text, Fonts::caption(), Palette::secondaryText(), Styling::Wrap::no, parent);
}

}

PasswordSheet::PasswordSheet(AccountSheetServices services, std::function<void()> onClose, QWidget* parent)
    : SettingsSheetFrame(parent), m_services(services), m_onClose(std::move(onClose)), m_step(services.step) {
    const auto& user = m_services.user.get();
    auto address = user && user->email ? *user->email : std::string(AccountText::yourEmail);
    body()->addWidget(sheetHeader(q(AccountText::setPasswordTitle), q(AccountText::setPasswordNote(address)), this));
    // Takes the member pointer by reference, so one helper fills m_password and m_again in turn.
    auto addField = [this](const QString& label, QLineEdit*& field) {
        auto* block = new QVBoxLayout;
        block->setSpacing(Space::pt6);
        block->addWidget(fieldLabel(label, this));
        field = new QLineEdit(this);
        field->setEchoMode(QLineEdit::Password);
        // The label above is a separate widget not tied to the input, so the input carries the
        // same name itself for screen readers.
        field->setAccessibleName(label);
        Styling::styleInput(*field);
        block->addWidget(field);
        body()->addLayout(block);
    };
    addField(Styling::text(AccountText::passwordField), m_password);
    addField(Styling::text(AccountText::repeatPassword), m_again);
    m_save = button(Styling::text(AccountText::savePassword), ButtonKind::primary, this);
    endWith(m_onClose, {m_save}, m_save);
    onClick(m_save, this, [this] { save(); });
    m_subscription = m_step->observe([this] { render(); });
    render();
}

void PasswordSheet::render() {
    const auto& state = m_step->state();
    showError(state.error());
    m_save->setEnabled(!state.busy());
}

void PasswordSheet::save() {
    // The step is shared with the holder of services, so it may be busy with work this sheet did
    // not start.
    if (m_step->state().busy())
        return;
    auto password = m_password->text().toStdString();
    if (auto problem = AccountText::passwordProblem(password, m_again->text().toStdString())) {
        m_step->refuse(*problem);
        return;
    }
    auto* auth = &m_services.auth;
    // The work holds its own copy of the password and reads no widget. Closing depends on success,
    // so a failure keeps the sheet up for another try.
    m_step->run([auth, password](const CancellationToken& cancel) { auth->setPassword(password, cancel); },
                [close = m_onClose](const Ended& saved) {
                    if (saved.succeeded && close)
                        close();
                });
}

}
