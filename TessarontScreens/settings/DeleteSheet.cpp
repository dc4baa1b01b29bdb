/*
 * Fills the sheet that asks before the account is deleted, and starts the deletion through the
 * settings model. A click calls deleteAccount(), the model's changes come back through the
 * subscription, and render() turns them into the error text and the state of the delete button.
 * onDeleted runs only when the deletion succeeded.
 */
#include "TessarontScreens/settings/DeleteSheet.h"

#include "TessarontKit/account/AccountText.h"
#include "TessarontKit/settings/SettingsModel.h"
#include "TessarontScreens/controls/Fonts.h"
#include "TessarontScreens/controls/Palette.h"
#include "TessarontScreens/controls/SettingsRows.h"
#include "TessarontScreens/controls/Styling.h"

#include <QLabel>
#include <QVBoxLayout>

namespace tessaront {

namespace {

QString q(std::string_view text) { return Styling::text(text); }

}

DeleteSheet::DeleteSheet(std::shared_ptr<SettingsModel> model, std::int64_t projects, std::int64_t computers,
                         std::function<void()> onDeleted, std::function<void()> onClose, QWidget* parent)
    : SettingsSheetFrame(parent), m_model(std::move(model)) {
    body()->addWidget(Styling::label(q(AccountText::deleteTitle), Fonts::title2(), Palette::text(),
                                     Styling::Wrap::yes, this));
    // The counts are worded in once, here; render() does not refresh them.
    m_warning = Styling::label(q(AccountText::deleteWarning(projects, computers)), Fonts::body(), Palette::text(),
                               Styling::Wrap::yes, this);
    body()->addWidget(m_warning);
    body()->addWidget(Styling::label(q(AccountText::deleteNote), Fonts::caption(), Palette::secondaryText(),
                                     Styling::Wrap::yes, this));
    m_delete = button(Styling::text(AccountText::deleteAccount), ButtonKind::danger, this);
    // Return never deletes: the sheet has no default button.
    m_cancel = endWith(std::move(onClose), {m_delete}, nullptr);
    onClick(m_delete, this, [this, onDeleted = std::move(onDeleted)] {
        if (m_model->state().work.busy())
            return;
        // The completion captures only onDeleted and not the sheet, so it does not depend on the
        // sheet still being there.
        m_model->deleteAccount([onDeleted](const Ended& deleted) {
            if (deleted.succeeded && onDeleted)
                onDeleted();
        });
    });
    m_subscription = m_model->observe([this] { render(); });
    render();
}

void DeleteSheet::render() {
    const auto& state = m_model->state();
    showError(state.work.error);
    // Any work the model reports as busy disables the button, not just a deletion started here.
    m_delete->setEnabled(!state.work.busy());
}

}
