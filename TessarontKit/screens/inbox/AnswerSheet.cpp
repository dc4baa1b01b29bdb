#include "TessarontKit/screens/inbox/AnswerSheet.h"

#include "TessarontKit/inbox/EscalationDetail.h"
#include "TessarontKit/inbox/InboxText.h"
#include "TessarontKit/screens/controls/Fonts.h"
#include "TessarontKit/screens/controls/Palette.h"
#include "TessarontKit/screens/controls/Styling.h"
#include "TessarontKit/screens/controls/TessarontButton.h"

#include <QAbstractButton>
#include <QAbstractTextDocumentLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QVBoxLayout>

#include <algorithm>

namespace tessaront {

namespace {

constexpr int fewestLines = 3;
constexpr int mostLines = 8;
constexpr int fieldPadding = 12;

// A plain text field whose Return goes on to the sheet (which presses Send) and whose
// Shift+Return starts a new line; Tab leaves it instead of typing a tab.
class AnswerField : public QPlainTextEdit {
public:
    explicit AnswerField(QWidget* parent) : QPlainTextEdit(parent) { setTabChangesFocus(true); }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        auto modifiers = event->modifiers() & ~Qt::KeypadModifier;
        if (enter && modifiers == Qt::ShiftModifier) {
            insertPlainText(QStringLiteral("\n"));
            event->accept();
            return;
        }
        if ((enter && modifiers == Qt::NoModifier) || event->key() == Qt::Key_Escape) {
            event->ignore();
            return;
        }
        QPlainTextEdit::keyPressEvent(event);
    }
};

}

AnswerSheet::AnswerSheet(const EscalationAnswerKind& kind, std::function<void(const std::string&)> onSend,
                         std::function<void()> onCancel, QWidget* parent)
    : QWidget(parent), m_onSend(std::move(onSend)), m_onCancel(std::move(onCancel)) {
    Styling::fillBackground(*this, Palette::background());
    setMinimumSize(320, 240);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(16);
    layout->addWidget(Styling::label(Styling::text(InboxText::sheetTitle(kind)), Fonts::system(20, QFont::DemiBold),
                                     Palette::text(), Styling::Wrap::no, this));

    m_text = new AnswerField(this);
    m_text->setFont(Fonts::system(15));
    m_text->setPlaceholderText(Styling::text(InboxText::sheetPlaceholder));
    m_text->setAccessibleName(Styling::text(InboxText::sheetTextName));
    m_text->setStyleSheet(QStringLiteral("QPlainTextEdit { background: %1; color: %2; border: 1px solid %3; border-radius: 8px;"
                                         " padding: %4px; selection-background-color: %5; selection-color: %6; }"
                                         "QPlainTextEdit:focus { border: 1.5px solid %5; }")
                              .arg(Palette::sidebar().name(), Palette::text().name(), Palette::line().name())
                              .arg(fieldPadding - 4)
                              .arg(Palette::accent().name(), Palette::onAccent().name()));
    m_text->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layout->addWidget(m_text);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    m_cancel = new TessarontButton(Styling::text(InboxText::cancel), ButtonKind::secondary, ButtonSize::regular,
                                   ButtonWidth::fill, this);
    m_send = new TessarontButton(Styling::text(InboxText::send), ButtonKind::primary, ButtonSize::regular,
                                 ButtonWidth::fill, this);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_send);
    layout->addLayout(buttons);
    layout->addStretch(0);

    connect(m_cancel, &QAbstractButton::clicked, this, [this] {
        if (m_onCancel)
            m_onCancel();
    });
    connect(m_send, &QAbstractButton::clicked, this, [this] {
        auto text = m_text->toPlainText().toStdString();
        if (EscalationDetail::sendable(text) && m_onSend)
            m_onSend(text);
    });
    connect(m_text, &QPlainTextEdit::textChanged, this, [this] {
        m_send->setEnabled(EscalationDetail::sendable(m_text->toPlainText().toStdString()));
        fitField();
    });
    m_send->setEnabled(false);
    fitField();
}

void AnswerSheet::focusText() { m_text->setFocus(Qt::OtherFocusReason); }

// The field grows with its text from 3 to 8 lines and scrolls beyond.
void AnswerSheet::fitField() {
    QFontMetrics metrics(m_text->font());
    int lines = 0;
    for (auto block = m_text->document()->begin(); block.isValid(); block = block.next())
        lines += std::max(1, block.layout() ? block.layout()->lineCount() : 1);
    lines = std::clamp(lines, fewestLines, mostLines);
    int height = lines * metrics.lineSpacing() + 2 * fieldPadding + int(m_text->document()->documentMargin() * 2);
    if (m_text->height() != height)
        m_text->setFixedHeight(height);
}

}
