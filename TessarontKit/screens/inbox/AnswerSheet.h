// AnswerSheet: the sheet's content in which the person writes the text of an Edit or a Respond
// answer: the title, a text field of 3 to 8 lines, Cancel and Send. It only hands the text back
// (exactly as typed); closing is the presenter's. Return sends (Send is the sheet's default
// button) and Shift+Return starts a new line; Escape cancels.
#pragma once

#include "contracts/EscalationRecords.h"

#include <QWidget>

#include <functional>
#include <string>

class QPlainTextEdit;

namespace tessaront {

class TessarontButton;

class AnswerSheet : public QWidget {
public:
    AnswerSheet(const EscalationAnswerKind& kind, std::function<void(const std::string& text)> onSend,
                std::function<void()> onCancel, QWidget* parent = nullptr);

    TessarontButton* sendButton() const { return m_send; }
    TessarontButton* cancelButton() const { return m_cancel; }
    QPlainTextEdit* textField() const { return m_text; }
    // Puts the keyboard focus into the text field.
    void focusText();

private:
    std::function<void(const std::string&)> m_onSend;
    std::function<void()> m_onCancel;
    QPlainTextEdit* m_text = nullptr;
    TessarontButton* m_cancel = nullptr;
    TessarontButton* m_send = nullptr;
};

}
