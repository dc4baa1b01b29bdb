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

void apply(QWidget& field, Look look) {
    // A box on its fill keeps a border of the fill's colour as wide as the focused one, so the
    // focus changes only the colour.
    QString edge = look.edge == Edge::line ? QStringLiteral("1px solid %1").arg(Palette::line().name())
                                           : QStringLiteral("1.5px solid %1").arg(Palette::sidebar().name());
    field.setStyleSheet(QStringLiteral("%1 { background: %2; color: %3; border: %4; border-radius: %8px;"
                                       " padding: %9px %10px; selection-background-color: %5; selection-color: %6; }"
                                       "%1:focus { border: 1.5px solid %5; }"
                                       "%1:read-only, %1:disabled { color: %7; }")
                            .arg(editorType(field), Palette::sidebar().name(), Palette::text().name(), edge,
                                 Palette::accent().name(), Palette::onAccent().name(),
                                 look.edge == Edge::line ? Palette::secondaryText().name() : Palette::text().name())
                            .arg(look.radius)
                            .arg(look.padding.vertical)
                            .arg(look.padding.horizontal));
}

}
