// FormField: the labelled text field of the sheets: an optional title above, the field on the
// input fill, an optional hint below. Typing goes straight to the caller's onEdited, untrimmed
// and unchecked. A multi-line field wraps and grows from two to four lines, then scrolls; its
// Return goes on to the sheet (the default button) and Shift+Return starts a new line.
#pragma once

#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace tessaront {

class FormField : public QWidget {
public:
    enum class Lines { one, several };
    enum class Face { proportional, monospaced };

    struct Look {
        QString title;       // empty: no title row
        QString placeholder;
        Lines lines = Lines::one;
        Face face = Face::proportional;
        std::optional<QString> hint;
    };

    // The field's accessible name is its title, or its placeholder when it has none.
    FormField(const Look& look, std::function<void(const QString&)> onEdited, QWidget* parent = nullptr);

    QString text() const;
    // Sets the text without calling onEdited; the cursor stays where it is when the text is the
    // same, so a model's echo of what was typed disturbs nothing.
    void setText(const QString& text);
    void setHint(const std::optional<QString>& hint);
    void setReadOnly(bool readOnly);
    // The editor itself, to focus it or to type into it in tests.
    QWidget* editor() const;
    QLabel* titleLabel() const { return m_title; }
    QLabel* hintLabel() const { return m_hint; }

private:
    std::function<void(const QString&)> m_onEdited;
    QLabel* m_title = nullptr;
    QLabel* m_hint = nullptr;
    QLineEdit* m_line = nullptr;
    QPlainTextEdit* m_lines = nullptr;
    bool m_setting = false;
};

}
