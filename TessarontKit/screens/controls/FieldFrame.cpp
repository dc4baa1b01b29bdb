#include "TessarontKit/screens/controls/FieldFrame.h"

#include "TessarontKit/screens/controls/Palette.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace tessaront::FieldFrame {

namespace {

// The selector the style sheet is written for: a class of one of the editors answers to the
// editor's own name.
QString editorType(const QWidget& field) {
    if (qobject_cast<const QLineEdit*>(&field))
        return QStringLiteral("QLineEdit");
    if (qobject_cast<const QPlainTextEdit*>(&field))
        return QStringLiteral("QPlainTextEdit");
    return QStringLiteral("QTextEdit");
}

}

void apply(QWidget& field, Padding padding) {
    field.setStyleSheet(QStringLiteral("%1 { background: %2; color: %3; border: 1px solid %4; border-radius: 8px;"
                                       " padding: %8px %9px; selection-background-color: %5; selection-color: %6; }"
                                       "%1:focus { border: 1.5px solid %5; }"
                                       "%1:read-only, %1:disabled { color: %7; }")
                            .arg(editorType(field), Palette::sidebar().name(), Palette::text().name(),
                                 Palette::line().name(), Palette::accent().name(), Palette::onAccent().name(),
                                 Palette::secondaryText().name())
                            .arg(padding.vertical)
                            .arg(padding.horizontal));
}

}
