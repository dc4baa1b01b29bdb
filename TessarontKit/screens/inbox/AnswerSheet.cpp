/*
 * Builds the sheet's column of title, text field and footer, and passes the typed text to onSend.
 * Each change of the text decides anew whether Send is enabled, and a click on Send puts the text
 * through the same EscalationDetail::sendable test before it is handed on. Neither button's
 * handler closes the sheet or clears the field; what follows is up to the caller's two functions.
 */
#include "TessarontKit/screens/inbox/AnswerSheet.h"

#include "TessarontKit/inbox/EscalationDetail.h"
#include "TessarontKit/inbox/InboxText.h"
#include "TessarontKit/screens/controls/Fonts.h"
#include "TessarontKit/screens/controls/MultiLineField.h"
#include "TessarontKit/screens/controls/Palette.h"
#include "TessarontKit/screens/controls/SheetFooter.h"
#include "TessarontKit/screens/controls/Spacing.h"
#include "TessarontKit/screens/controls/Styling.h"
#include "TessarontKit/screens/controls/TessarontButton.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace tessaront {

namespace {

// The text grows from 3 to 8 lines, then scrolls.
constexpr MultiLineField::Look answerLook{MultiLineField::Return::goesOn, MultiLineField::Lines{3, 8}, {Space::pt8, Space::pt8}};

}

AnswerSheet::AnswerSheet(const EscalationAnswerKind& kind, std::function<void(const std::string&)> onSend,
                         std::function<void()> onCancel, QWidget* parent)
    : QWidget(parent), m_onSend(std::move(onSend)), m_onCancel(std::move(onCancel)) {
    Styling::fillBackground(*this, Palette::background());
    setMinimumSize(320, 240);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(Insets::all(Space::pt20));
    layout->setSpacing(Space::pt16);
    layout->addWidget(Styling::label(Styling::text(InboxText::sheetTitle(kind)), Fonts::title3(),
                                     Palette::text(), Styling::Wrap::no, this));

    m_text = new MultiLineField(answerLook, this);
    m_text->setFont(Fonts::body());
    m_text->setPlaceholderText(Styling::text(InboxText::sheetPlaceholder));
    m_text->setAccessibleName(Styling::text(InboxText::sheetTextName));
    layout->addWidget(m_text);

    // Cancel and Send share the row's width; the sheet has no error line of its own.
    auto* footer = new SheetFooter(
        [this] {
            // Calling an empty std::function throws std::bad_function_call, so without an onCancel
            // the button simply does nothing.
            if (m_onCancel)
                m_onCancel();
        },
        0, this, SheetFooter::Row::filled);
    m_cancel = footer->cancelButton();
    m_send = new TessarontButton(Styling::text(InboxText::send), ButtonKind::primary, ButtonSize::regular,
                                 ButtonWidth::fill, this);
    footer->addTrailing(m_send);
    layout->addWidget(footer);
    layout->addStretch(0);
    connect(m_send, &QAbstractButton::clicked, this, [this] {
        // The text is read at the moment of the click and handed on as UTF-8, with no trimming.
        // Text that fails the test leaves the sheet as it is, without a message.
        auto text = m_text->toPlainText().toStdString();
        if (EscalationDetail::sendable(text) && m_onSend)
            m_onSend(text);
    });
    connect(m_text, &QPlainTextEdit::textChanged, this, [this] {
        m_send->setEnabled(EscalationDetail::sendable(m_text->toPlainText().toStdString()));
    });
    // No textChanged has reached the handler above yet, so the first state is set by hand: Send
    // stays off until an edit makes the text sendable.
    m_send->setEnabled(false);
}

void AnswerSheet::focusText() { m_text->setFocus(Qt::OtherFocusReason); }

}
