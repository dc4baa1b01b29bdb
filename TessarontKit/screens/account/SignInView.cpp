/*
 * Builds all the widgets of the sign-in screen once, then shows, hides and relabels them as the
 * model's page changes. State flows one way: the model's observer calls render(), which copies
 * page, form and message into the widgets. Input flows back as calls on the model from clicks,
 * text changes and the window's shortcuts. One primary button and one link serve all three pages,
 * so the labels render() gives them and the actions in pressPrimary() and pressLink() have to be
 * changed together.
 */
#include "TessarontKit/screens/account/SignInView.h"

#include "TessarontKit/account/AccountText.h"
#include "TessarontKit/account/SignInModel.h"
#include "TessarontKit/screens/controls/FocusRing.h"
#include "TessarontKit/screens/controls/Fonts.h"
#include "TessarontKit/screens/controls/MarkView.h"
#include "TessarontKit/screens/controls/Palette.h"
#include "TessarontKit/screens/controls/ScrollingPage.h"
#include "TessarontKit/screens/controls/Spacing.h"
#include "TessarontKit/screens/controls/Styling.h"
#include "TessarontKit/screens/controls/TessarontButton.h"
#include "TessarontKit/screens/controls/TextLink.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <QVBoxLayout>

namespace tessaront {

namespace {

constexpr int columnWidth = 360;

// A row of the column with its own space above, so each page can set the spacing it needs.
QWidget* spacedRow(QWidget* content, QWidget* parent, Qt::Alignment alignment = {}) {
    // The space belongs to this wrapper's margins and not to the column's spacing, which is 0.
    // Hiding the row therefore removes its space as well, and no gap is left on pages that don't
    // use it.
    auto* row = new QWidget(parent);
    auto* layout = new QVBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(content, 0, alignment);
    return row;
}

// Replaces all four margins, so a second call overrides the first instead of adding to it. The row
// must already have a layout, as those from spacedRow() do.
void setSpaceAbove(QWidget* row, int above, int below = 0) { row->layout()->setContentsMargins(0, above, 0, below); }

QWidget* rule(QWidget* parent) {
    auto* line = new QWidget(parent);
    line->setFixedHeight(1);
    line->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    Styling::fillBackground(*line, Palette::line());
    return line;
}

QWidget* fieldGroup(const QString& title, QLineEdit* input, QWidget* parent) {
    auto* group = new QWidget(parent);
    auto* layout = new QVBoxLayout(group);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(Space::pt6);
    layout->addWidget(Styling::label(title, Fonts::caption(), Palette::secondaryText(), Styling::Wrap::no, group));
    // The title serves twice: as the visible label and as the accessible name of the input, which
    // would otherwise have none. The input arrives without a parent and belongs to the group from
    // here on.
    input->setParent(group);
    input->setAccessibleName(title);
    Styling::styleInput(*input);
    layout->addWidget(input);
    return group;
}

}

SignInView::SignInView(std::shared_ptr<SignInModel> model, QWidget* parent) : QWidget(parent), m_model(std::move(model)) {
    Styling::fillBackground(*this, Palette::background());
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* page = new ScrollingPage(columnWidth, this);
    outer->addWidget(page);
    // The form is one widget, disabled while an operation runs; the cancel link of a browser
    // sign-in sits below it and stays enabled.
    m_column = new QWidget(page->column());
    auto* column = new QVBoxLayout(m_column);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    page->columnLayout()->addWidget(m_column);

    column->addWidget(new MarkView(56, m_column), 0, Qt::AlignHCenter);
    m_title = Styling::label({}, Fonts::largeTitle(), Palette::text(), Styling::Wrap::yes, m_column);
    m_title->setAlignment(Qt::AlignHCenter);
    column->addSpacing(Space::pt12);
    column->addWidget(m_title);
    m_subtitle = Styling::label({}, Fonts::body(), Palette::secondaryText(), Styling::Wrap::yes, m_column);
    m_subtitle->setAlignment(Qt::AlignHCenter);
    column->addSpacing(Space::pt12);
    column->addWidget(m_subtitle);

    m_providers = new QWidget(m_column);
    auto* providers = new QVBoxLayout(m_providers);
    providers->setContentsMargins(0, Space::pt24, 0, 0);
    providers->setSpacing(Space::pt8);
    auto* apple = new TessarontButton(Styling::text(AccountText::continueWithApple), ButtonKind::secondary, ButtonSize::regular, ButtonWidth::fill, m_providers);
    auto* google = new TessarontButton(Styling::text(AccountText::continueWithGoogle), ButtonKind::secondary, ButtonSize::regular, ButtonWidth::fill, m_providers);
    providers->addWidget(apple);
    providers->addWidget(google);
    column->addWidget(m_providers);
    connect(apple, &QAbstractButton::clicked, this, [this] { m_model->signInWithApple(); });
    connect(google, &QAbstractButton::clicked, this, [this] { m_model->signInWithGoogle(); });

    m_divider = new QWidget(m_column);
    auto* divider = new QHBoxLayout(m_divider);
    divider->setContentsMargins(0, Space::pt24, 0, Space::pt24);
    divider->setSpacing(Space::pt12);
    // Both lines take the same stretch, which keeps the word between them in the middle.
    divider->addWidget(rule(m_divider), 1, Qt::AlignVCenter);
    divider->addWidget(Styling::label(Styling::text(AccountText::dividerWord), Fonts::caption(), Palette::secondaryText(), Styling::Wrap::no, m_divider));
    divider->addWidget(rule(m_divider), 1, Qt::AlignVCenter);
    column->addWidget(m_divider);

    m_email = new QLineEdit;
    // The group is made without a parent; adding it to the layout inside spacedRow() gives it to
    // the row. No space is set here because it depends on the page, and render() sets it.
    m_emailGroup = spacedRow(fieldGroup(Styling::text(AccountText::emailLabel), m_email, nullptr), m_column);
    column->addWidget(m_emailGroup);
    m_password = new QLineEdit;
    m_password->setEchoMode(QLineEdit::Password);
    m_passwordGroup = spacedRow(fieldGroup(Styling::text(AccountText::passwordLabel), m_password, nullptr), m_column);
    setSpaceAbove(m_passwordGroup, Space::pt16);
    column->addWidget(m_passwordGroup);
    // Every change of the text counts, typed or set through the accessibility interface (which
    // edits without key presses); the form's own value coming back from render() is no edit.
    connect(m_email, &QLineEdit::textChanged, this, [this](const QString& text) {
        // Compares with the form first, so the setText() in render() ends here: the text it sets
        // is already the form's, and the model isn't called again from within its own
        // notification.
        if (auto value = text.toStdString(); value != m_model->form().email)
            m_model->setEmail(std::move(value));
    });
    connect(m_password, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (auto value = text.toStdString(); value != m_model->form().password)
            m_model->setPassword(std::move(value));
    });

    auto* forgot = new TextLink(Styling::text(AccountText::forgotPassword), m_column);
    m_forgotRow = spacedRow(forgot, m_column, Qt::AlignRight);
    setSpaceAbove(m_forgotRow, Space::pt16);
    column->addWidget(m_forgotRow);
    connect(forgot, &QAbstractButton::clicked, this, [this] { m_model->openReset(); });

    m_message = Styling::label({}, Fonts::callout(), Palette::danger(), Styling::Wrap::yes, m_column);
    // The whole row is hidden when there is no message, taking the space above it along.
    m_messageRow = spacedRow(m_message, m_column);
    setSpaceAbove(m_messageRow, Space::pt12);
    column->addWidget(m_messageRow);

    m_primary = new TessarontButton({}, ButtonKind::primary, ButtonSize::regular, ButtonWidth::fill, m_column);
    m_primaryRow = spacedRow(m_primary, m_column);
    column->addWidget(m_primaryRow);
    connect(m_primary, &QAbstractButton::clicked, this, [this] { pressPrimary(); });

    m_link = new TextLink({}, m_column);
    m_linkRow = spacedRow(m_link, m_column, Qt::AlignHCenter);
    setSpaceAbove(m_linkRow, Space::pt24);
    column->addWidget(m_linkRow);
    connect(m_link, &QAbstractButton::clicked, this, [this] { pressLink(); });

    // A child of the page's column and not of m_column, because Qt disables the children of a
    // disabled widget along with it.
    m_cancel = new TextLink(Styling::text(AccountText::cancelBrowserSignIn), page->column());
    m_cancelRow = spacedRow(m_cancel, page->column(), Qt::AlignHCenter);
    setSpaceAbove(m_cancelRow, Space::pt16);
    page->columnLayout()->addWidget(m_cancelRow);
    connect(m_cancel, &QAbstractButton::clicked, this, [this] { m_model->cancel(); });
    page->columnLayout()->addStretch(1);

    // The window's Return and Escape while the screen shows, wherever the focus is (also nowhere,
    // as when the screen first appears).
    for (auto key : {Qt::Key_Return, Qt::Key_Enter}) {
        // Qt has separate key codes for the main Return key and the keypad's Enter, so each needs
        // its own shortcut.
        auto* shortcut = new QShortcut(QKeySequence(key), this);
        // Without this, holding Return in the email input would move to the password and, on the
        // next repeat, submit the form.
        shortcut->setAutoRepeat(false);
        connect(shortcut, &QShortcut::activated, this, [this] { pressReturn(); });
    }
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, [this] { pressEscape(); });

    // Comes after all the widgets are made, since render() touches nearly all of them without a
    // null check. The direct call fills in the title, subtitle and button labels, which were
    // created empty.
    m_subscription = m_model->observe([this] { render(); });
    render();
}

SignInView::~SignInView() = default;

void SignInView::focusEmail() { m_email->setFocus(); }

void SignInView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // What is typed first goes to the email input, not to the first button of the column (the
    // window's own pick when nothing in it has the focus).
    auto* focused = window()->focusWidget();
    // Focus that is already inside the view stays where it is, for instance when the screen is
    // shown again. Nothing happens on the check-email page, where the input is hidden, or while
    // the column is disabled.
    if (!(focused && isAncestorOf(focused)) && m_email->isVisible() && m_email->isEnabled())
        focusEmail();
}

void SignInView::render() {
    using Page = SignInModel::Page;
    // Sets everything from the model's current state and keeps nothing from the previous page, so
    // it can run any number of times and in any order of pages.
    const auto& form = m_model->form();
    auto page = m_model->page();

    Styling::setLabelText(*m_title, QString::fromStdString(m_model->title()));
    Styling::setLabelText(*m_subtitle, QString::fromStdString(m_model->subtitle()));

    m_cancelRow->setVisible(form.waitingForBrowser);
    m_cancel->setEnabled(form.waitingForBrowser);
    m_providers->setVisible(page == Page::signIn);
    m_divider->setVisible(page == Page::signIn);
    m_emailGroup->setVisible(page != Page::checkEmail);
    // On the sign-in page the divider's bottom margin already separates the input from what is
    // above. The reset page hides the divider, so the row has to bring the same Space::pt24
    // itself.
    setSpaceAbove(m_emailGroup, page == Page::reset ? Space::pt24 : 0);
    m_passwordGroup->setVisible(page == Page::signIn);
    m_forgotRow->setVisible(page == Page::signIn && !form.creatingAccount);

    // Written only when different, because setText() moves the cursor to the end and clears the
    // undo history. Doing it on each render would disturb someone typing in the middle of the
    // address.
    if (m_email->text().toStdString() != form.email)
        m_email->setText(QString::fromStdString(form.email));
    if (m_password->text().toStdString() != form.password)
        m_password->setText(QString::fromStdString(form.password));

    auto message = m_model->message();
    m_messageRow->setVisible(message.has_value());
    Styling::setLabelText(*m_message, message ? QString::fromStdString(*message) : QString());

    switch (page) {
    case Page::signIn: m_primary->setLabel(QString::fromStdString(form.title())); break;
    case Page::reset: m_primary->setLabel(Styling::text(AccountText::sendLink)); break;
    case Page::checkEmail: m_primary->setLabel(Styling::text(AccountText::backToSignIn)); break;
    }
    // The check-email page hides both inputs, which leaves the button right under the subtitle or
    // the message, so it gets the larger space there.
    setSpaceAbove(m_primaryRow, page == Page::checkEmail ? Space::pt24 : Space::pt16);

    switch (page) {
    case Page::signIn: m_link->setLabel(QString::fromStdString(form.switchPrompt())); break;
    case Page::reset: m_link->setLabel(Styling::text(AccountText::backToSignIn)); break;
    case Page::checkEmail: m_link->setLabel(Styling::text(AccountText::sendAgain)); break;
    }

    // Has to be last: when the column is enabled again, the widget that gets the focus is chosen
    // by what the lines above have made visible.
    setColumnEnabled(m_model->enabled());
}

void SignInView::pressPrimary() {
    // The page is read at the moment of the press, so the click connection made in the constructor
    // never has to change.
    switch (m_model->page()) {
    case SignInModel::Page::signIn: m_model->submit(); break;
    case SignInModel::Page::reset: m_model->sendReset(); break;
    case SignInModel::Page::checkEmail: m_model->leaveReset(); break;
    }
}

void SignInView::pressLink() {
    // On the two reset pages the actions trade places with pressPrimary(): leaving is the link on
    // the reset page but the primary button on the check-email page, where the link sends again.
    switch (m_model->page()) {
    case SignInModel::Page::signIn: m_model->switchMode(); break;
    case SignInModel::Page::reset: m_model->leaveReset(); break;
    case SignInModel::Page::checkEmail: m_model->sendReset(); break;
    }
}

void SignInView::pressReturn() {
    // Return in the email input of the sign-in page moves on to the password; anywhere else it
    // is the page's primary button.
    if (m_model->page() == SignInModel::Page::signIn && m_email->hasFocus()) {
        // Arriving as if by Tab makes QLineEdit select the text it holds, so typing replaces an
        // earlier password.
        m_password->setFocus(Qt::TabFocusReason);
        return;
    }
    // The shortcuts belong to the view and not to the column, so disabling the column doesn't stop
    // them. This check keeps Return from starting a second operation while one runs.
    if (m_model->enabled())
        pressPrimary();
}

void SignInView::pressEscape() {
    // Needs the same check as Return. On the sign-in page Escape does nothing; a browser sign-in
    // is ended by its cancel link.
    if (m_model->page() != SignInModel::Page::signIn && m_model->enabled())
        m_model->leaveReset();
}

void SignInView::setColumnEnabled(bool enabled) {
    // Only a real change goes further. render() may run several times while the column is
    // disabled, and a second pass would find the focus already gone and overwrite m_focusBefore
    // with null.
    if (enabled == m_column->isEnabled())
        return;
    if (!enabled) {
        // Disabling the column takes the focus out of it; what had it gets it back afterwards.
        auto* focused = QApplication::focusWidget();
        m_focusBefore = focused && m_column->isAncestorOf(focused) ? focused : nullptr;
        // Kept apart from m_focusBefore, a QPointer that also becomes null when its widget is
        // deleted. The flag still tells that the column had the focus, so a replacement is chosen.
        m_hadFocus = m_focusBefore != nullptr;
        m_column->setEnabled(false);
        return;
    }
    // Enabled before the focus is given back, since a disabled widget can't take it.
    m_column->setEnabled(true);
    if (!m_hadFocus)
        return;
    m_hadFocus = false;
    QWidget* next = m_focusBefore;
    // The page changed meanwhile (the link was sent): its first input, else its primary button.
    if (!next || !next->isVisibleTo(m_column)) {
        // For example, Return in the reset page's email input remembers that input. If the page is
        // checkEmail when the column is enabled again, the input is hidden within the column, so
        // the primary button gets the focus.
        next = m_email->isVisibleTo(m_column) ? static_cast<QWidget*>(m_email) : m_primary;
        FocusRing::markKeyboardMove(*next); // the focus moved on its own: show where to
    }
    next->setFocus(Qt::OtherFocusReason);
}

}
