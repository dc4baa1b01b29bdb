/*
 * Sorts Return, Ctrl+Return and Escape between the field and what holds it, and fits the height to
 * the wrapped lines. A growing field calls fit() after a change of text, font or size. fit() needs
 * m_look.grows to be set, so each caller tests it first.
 */
#include "TessarontKit/screens/controls/MultiLineField.h"

#include <QKeyEvent>
#include <QTextBlock>

#include <algorithm>

namespace tessaront {

namespace {

// The frame's border at its widest (while focused), beside the padding on each side.
constexpr int borderRoom = 2;

}

MultiLineField::MultiLineField(Look look, QWidget* parent) : QPlainTextEdit(parent), m_look(look) {
    setTabChangesFocus(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    FieldFrame::apply(*this, {m_look.padding});
    if (m_look.grows) {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        QObject::connect(this, &QPlainTextEdit::textChanged, this, [this] { fit(); });
        fit();
    }
}

void MultiLineField::keyPressEvent(QKeyEvent* event) {
    bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Enter on the keypad carries KeypadModifier, which would make the exact test for Shift fail.
    auto modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (event->key() == Qt::Key_Escape) {
        // An ignored key event goes on to the parent widget.
        event->ignore();
        return;
    }
    if (enter && m_look.returnKey == Return::goesOn) {
        if (modifiers == Qt::ShiftModifier) {
            insertPlainText(QStringLiteral("\n"));
            event->accept();
        } else {
            event->ignore();
        }
        return;
    }
    if (enter && (modifiers & Qt::ControlModifier)) {
        if (onSubmit)
            onSubmit();
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void MultiLineField::changeEvent(QEvent* event) {
    QPlainTextEdit::changeEvent(event);
    // A new font changes the height of a line.
    if (m_look.grows && event->type() == QEvent::FontChange)
        fit();
}

void MultiLineField::resizeEvent(QResizeEvent* event) {
    QPlainTextEdit::resizeEvent(event);
    if (m_look.grows)
        fit();
}

void MultiLineField::fit() {
    // Lines are counted as wrapped: a paragraph on 1 line and one on 2 make 3, and 7 lines are
    // held at the default most of 4. A block without a layout counts as one.
    int lines = 0;
    for (auto block = document()->begin(); block.isValid(); block = block.next())
        lines += std::max(1, block.layout() ? block.layout()->lineCount() : 1);
    lines = std::clamp(lines, m_look.grows->fewest, m_look.grows->most);
    int height = lines * fontMetrics().lineSpacing() + 2 * (m_look.padding.vertical + borderRoom) +
                 int(document()->documentMargin() * 2);
    // Setting the height resizes the field, which calls fit() again; this test ends that round.
    if (this->height() != height)
        setFixedHeight(height);
}

}
