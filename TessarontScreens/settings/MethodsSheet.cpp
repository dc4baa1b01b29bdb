/*
 * Builds one row per sign-in method and turns a click on a row's button into a connect, a removal
 * or a call to onPassword. The constructor makes the widgets empty; render fills them from the
 * signed-in user and the step's state, and runs again when either changes. act works out the rows
 * afresh from the same user and starts the work on the shared step, whose busy state locks the row
 * buttons and whose error goes to the footer.
 */
#include "TessarontScreens/settings/MethodsSheet.h"

#include "TessarontKit/account/AccountText.h"
#include "TessarontKit/account/AuthService.h"
#include "TessarontKit/frame/FrameText.h"
#include "TessarontScreens/controls/Fonts.h"
#include "TessarontScreens/controls/Palette.h"
#include "TessarontScreens/controls/SettingsRows.h"
#include "TessarontScreens/controls/SheetHeader.h"
#include "TessarontScreens/controls/Spacing.h"
#include "TessarontScreens/controls/Styling.h"
#include "TessarontScreens/controls/TessarontButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace tessaront {

namespace {

QString q(std::string_view text) { return Styling::text(text); }

}

MethodsSheet::MethodsSheet(AccountSheetServices services, std::function<void()> onPassword, std::function<void()> onClose,
                           QWidget* parent)
    : SettingsSheetFrame(parent), m_services(services), m_onPassword(std::move(onPassword)),
      m_step(services.step) {
    body()->addWidget(sheetHeader(q(AccountText::methodsTitle), q(AccountText::keepOneMethod), this));
    auto* box = new SettingsCard(this);
    body()->addWidget(box);
    // The 3 matches the size of m_titles, m_details and m_buttons. The position i is also the
    // index act uses into methodRows, so widgets and rows must keep the same order.
    for (int i = 0; i < 3; ++i) {
        auto* row = new QWidget(box);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(Insets::row);
        layout->setSpacing(Space::pt12);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(Space::pt2);
        m_titles[std::size_t(i)] = Styling::label({}, Fonts::body(), Palette::text(), Styling::Wrap::no, row);
        m_details[std::size_t(i)] = Styling::label({}, Fonts::caption(), Palette::secondaryText(), Styling::Wrap::yes, row);
        texts->addWidget(m_titles[std::size_t(i)]);
        texts->addWidget(m_details[std::size_t(i)]);
        layout->addLayout(texts, 1);
        layout->addSpacing(Space::pt12);
        auto* action = new TessarontButton({}, ButtonKind::quiet, ButtonSize::small, ButtonWidth::hug, row);
        m_buttons[std::size_t(i)] = action;
        layout->addWidget(action);
        box->addRow(row);
        onClick(action, this, [this, i] { act(i); });
    }
    m_done = button(Styling::text(FrameText::done), ButtonKind::primary, this);
    // The footer's Cancel calls off a Connect waiting for its browser sign-in, and says so.
    m_cancel = endWith([this] { m_step->cancel(); }, {m_done}, m_done);
    m_cancel->setLabel(q(AccountText::cancelBrowserSignIn));
    onClick(m_done, this, std::move(onClose));
    m_subscriptions.push_back(m_step->observe([this] { render(); }));
    m_subscriptions.push_back(m_services.user.observe([this] { render(); }));
    render();
}

void MethodsSheet::render() {
    const auto& user = m_services.user.get();
    // With no user the rows are worked out from no providers and no email.
    auto rows = AccountText::methodRows(user ? user->providers : std::vector<std::string>{}, user ? user->email : std::nullopt,
                                        ListApple::yes);
    const auto& step = m_step->state();
    for (std::size_t i = 0; i < m_buttons.size() && i < rows.size(); ++i) {
        Styling::setLabelText(*m_titles[i], q(rows[i].title));
        Styling::setLabelText(*m_details[i], q(rows[i].detail));
        m_buttons[i]->setLabel(q(rows[i].action));
        // The accessible name joins action and title, since the action alone would not tell a
        // screen reader's user which row the button belongs to.
        m_buttons[i]->setAccessibleName(q(rows[i].action) + QStringLiteral(" ") + q(rows[i].title));
        m_buttons[i]->setEnabled(rows[i].enabled && !step.busy());
    }
    // A removal makes the step busy too, but leaves m_connecting false, so Cancel stays hidden for
    // it.
    m_cancel->setVisible(m_connecting && step.busy());
    showError(step.error());
}

void MethodsSheet::act(int index) {
    if (m_step->state().busy())
        return;
    const auto& user = m_services.user.get();
    auto rows = AccountText::methodRows(user ? user->providers : std::vector<std::string>{}, user ? user->email : std::nullopt,
                                        ListApple::yes);
    const auto& row = rows[std::size_t(index)];
    if (!row.enabled)
        return;
    // The password has to be typed, so this row hands over to the callback and leaves the step
    // untouched.
    if (row.provider == AccountText::passwordProvider) {
        if (m_onPassword)
            m_onPassword();
        return;
    }
    auto* auth = &m_services.auth;
    // The direction comes from comparing the label's text: what methodRows gives for a removal
    // must equal removeMethod, or the click would connect instead.
    bool removal = row.action == AccountText::removeMethod;
    // A sign-in this build cannot make is said at once, as on the sign-in screen, instead of a
    // wait for a browser that never answers.
    if (!removal && !auth->canConnect(row.provider)) {
        m_step->refuse(std::string(row.provider == AccountText::appleProvider ? AccountText::appleNotSetUp
                                                                               : AccountText::googleNotSetUp));
        return;
    }
    // Set before run, so that a render caused by the step turning busy already shows Cancel for a
    // connect.
    m_connecting = !removal;
    // The work takes its own copy of the provider, as row refers into a local vector that is gone
    // once act returns. auth is a bare pointer and must stay valid until the work ends.
    m_step->run(
        [auth, provider = row.provider, removal](const CancellationToken& cancel) {
            if (removal)
                auth->remove(provider, cancel);
            else
                auth->connect(provider, cancel);
        },
        [this](const Ended&) {
            // The step belongs to this sheet: when it ends, the sheet is still there.
            m_connecting = false;
            // Called by hand because m_connecting is a plain field whose change notifies no
            // observer.
            render();
        });
}

}
