/*
 * Stacks an optional title, a one-line or multi-line editor and a hint in a column, and reports
 * the person's edits through onEdited. The look picks one editor at construction, and later calls
 * test m_line to find out which one it is. setText() raises m_setting while it writes, and both
 * change handlers stay silent as long as it is up.
 */
#include "TessarontKit/screens/controls/FormField.h"

#include "TessarontKit/screens/controls/FieldFrame.h"
#include "TessarontKit/screens/controls/Fonts.h"
#include "TessarontKit/screens/controls/MultiLineField.h"
#include "TessarontKit/screens/controls/Palette.h"
#include "TessarontKit/screens/controls/Spacing.h"
#include "TessarontKit/screens/controls/Styling.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace tessaront {

namespace {

QFont fieldFont(FormField::Face face) { return face == FormField::Face::proportional ? Fonts::body() : Fonts::codeBody(); }

}

FormField::FormField(const Look& look, std::function<void(const QString&)> onEdited, QWidget* parent)
    : QWidget(parent), m_onEdited(std::move(onEdited)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Space::pt6);
    if (!look.title.isEmpty()) {
        m_title = Styling::label(look.title, Fonts::caption(), Palette::secondaryText(), Styling::Wrap::no, this);
        column->addWidget(m_title);
    }
    // Without a title, the placeholder names the editor for assistive technology.
    QString name = look.title.isEmpty() ? look.placeholder : look.title;
    if (look.lines == Lines::one) {
        m_line = new QLineEdit(this);
        m_line->setFont(fieldFont(look.face));
        m_line->setPlaceholderText(look.placeholder);
        m_line->setAccessibleName(name);
        FieldFrame::apply(*m_line);
        // The height is measured from the line's own font, so setFont must come first; a font 20
        // high gives 20 + 18 + 2 = 40.
        m_line->setMinimumHeight(QFontMetrics(m_line->font()).height() + 2 * 9 + 2);
        // Every change but our own setText is the person's, typed or set by assistive technology
        // (which sets the whole text and so never counts as an edit of the line).
        QObject::connect(m_line, &QLineEdit::textChanged, this, [this](const QString& text) {
            if (!m_setting && m_onEdited)
                m_onEdited(text);
        });
        column->addWidget(m_line);
    } else {
        // The empty look takes MultiLineField's defaults: Return goes on to the sheet, and the
        // field grows from 2 to 4 lines.
        auto* field = new MultiLineField({}, this);
        m_lines = field;
        field->setFont(fieldFont(look.face));
        field->setPlaceholderText(look.placeholder);
        field->setAccessibleName(name);
        QObject::connect(field, &QPlainTextEdit::textChanged, this, [this] {
            if (!m_setting && m_onEdited)
                m_onEdited(m_lines->toPlainText());
        });
        column->addWidget(field);
    }
    // The hint label exists even without a hint, so setHint() can show it later without touching
    // the column.
    m_hint = Styling::label(look.hint.value_or(QString()), Fonts::footnote(), Palette::secondaryText(),
                            Styling::Wrap::yes, this);
    m_hint->setVisible(look.hint.has_value());
    column->addWidget(m_hint);
}

QString FormField::text() const { return m_line ? m_line->text() : m_lines->toPlainText(); }

void FormField::setText(const QString& text) {
    // Writing the same text again would move the cursor, for instance when a model echoes back
    // what was just typed.
    if (text == this->text())
        return;
    m_setting = true;
    if (m_line)
        m_line->setText(text);
    else
        m_lines->setPlainText(text);
    // The editors emit textChanged inside the calls above, so the flag can drop right after them.
    m_setting = false;
}

void FormField::setHint(const std::optional<QString>& hint) {
    Styling::setLabelText(*m_hint, hint.value_or(QString()));
    m_hint->setVisible(hint.has_value());
}

void FormField::setReadOnly(bool readOnly) {
    if (m_line)
        m_line->setReadOnly(readOnly);
    else
        m_lines->setReadOnly(readOnly);
}

QWidget* FormField::editor() const {
    if (m_line)
        return m_line;
    return m_lines;
}

}
