#include "TessarontKit/screens/controls/FormField.h"

#include "TessarontKit/screens/controls/Fonts.h"
#include "TessarontKit/screens/controls/Palette.h"
#include "TessarontKit/screens/controls/Styling.h"

#include <QFontDatabase>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QVBoxLayout>

#include <algorithm>

namespace tessaront {

namespace {

constexpr int fewestLines = 2;
constexpr int mostLines = 4;

QString fieldStyle(const char* type) {
    return QStringLiteral("%1 { background: %2; color: %3; border: 1px solid %4; border-radius: 8px;"
                          " padding: 8px 11px; selection-background-color: %5; selection-color: %6; }"
                          "%1:focus { border: 1.5px solid %5; }"
                          "%1:read-only { color: %7; }")
        .arg(QString::fromLatin1(type), Palette::sidebar().name(), Palette::text().name(), Palette::line().name(),
             Palette::accent().name(), Palette::onAccent().name(), Palette::secondaryText().name());
}

QFont fieldFont(FormField::Face face) {
    if (face == FormField::Face::proportional)
        return Fonts::system(15);
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(14);
    return font;
}

// Tab leaves the field, Return goes on to the sheet, Shift+Return starts a new line; the
// height follows the wrapped text between two and four lines.
class GrowingField : public QPlainTextEdit {
public:
    explicit GrowingField(QWidget* parent) : QPlainTextEdit(parent) {
        setTabChangesFocus(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        QObject::connect(this, &QPlainTextEdit::textChanged, this, [this] { fit(); });
    }

    void fit() {
        int lines = 0;
        for (auto block = document()->begin(); block.isValid(); block = block.next())
            lines += std::max(1, block.layout() ? block.layout()->lineCount() : 1);
        lines = std::clamp(lines, fewestLines, mostLines);
        int lineHeight = fontMetrics().lineSpacing();
        setFixedHeight(lines * lineHeight + 2 * 9 + 2 + int(document()->documentMargin() * 2));
    }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        auto modifiers = event->modifiers() & ~Qt::KeypadModifier;
        if (enter && modifiers == Qt::ShiftModifier) {
            insertPlainText(QStringLiteral("\n"));
            event->accept();
            return;
        }
        if (enter || event->key() == Qt::Key_Escape) {
            event->ignore();
            return;
        }
        QPlainTextEdit::keyPressEvent(event);
    }
    void resizeEvent(QResizeEvent* event) override {
        QPlainTextEdit::resizeEvent(event);
        fit();
    }
};

}

FormField::FormField(const Look& look, std::function<void(const QString&)> onEdited, QWidget* parent)
    : QWidget(parent), m_onEdited(std::move(onEdited)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    if (!look.title.isEmpty()) {
        m_title = Styling::label(look.title, Fonts::system(13), Palette::secondaryText(), Styling::Wrap::no, this);
        column->addWidget(m_title);
    }
    QString name = look.title.isEmpty() ? look.placeholder : look.title;
    if (look.lines == Lines::one) {
        m_line = new QLineEdit(this);
        m_line->setFont(fieldFont(look.face));
        m_line->setPlaceholderText(look.placeholder);
        m_line->setAccessibleName(name);
        m_line->setStyleSheet(fieldStyle("QLineEdit"));
        m_line->setMinimumHeight(QFontMetrics(m_line->font()).height() + 2 * 9 + 2);
        // Every change but our own setText: typing, and text set by assistive technology (which
        // reaches the field without a textEdited).
        QObject::connect(m_line, &QLineEdit::textChanged, this, [this](const QString& text) {
            if (!m_setting && m_onEdited)
                m_onEdited(text);
        });
        column->addWidget(m_line);
    } else {
        auto* field = new GrowingField(this);
        m_lines = field;
        field->setFont(fieldFont(look.face));
        field->setPlaceholderText(look.placeholder);
        field->setAccessibleName(name);
        field->setStyleSheet(fieldStyle("QPlainTextEdit"));
        field->fit();
        QObject::connect(field, &QPlainTextEdit::textChanged, this, [this] {
            if (!m_setting && m_onEdited)
                m_onEdited(m_lines->toPlainText());
        });
        column->addWidget(field);
    }
    m_hint = Styling::label(look.hint.value_or(QString()), Fonts::system(12), Palette::secondaryText(),
                            Styling::Wrap::yes, this);
    m_hint->setVisible(look.hint.has_value());
    column->addWidget(m_hint);
}

QString FormField::text() const { return m_line ? m_line->text() : m_lines->toPlainText(); }

void FormField::setText(const QString& text) {
    if (text == this->text())
        return;
    m_setting = true;
    if (m_line)
        m_line->setText(text);
    else
        m_lines->setPlainText(text);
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
