/*
 * Breaks text into lines with QTextLayout and draws them without a widget. wrap fills a Lines
 * value with the strings and one line height, and paint steps down by that height, so
 * Lines::height() matches what paint covers. Both need the same font and width, or the drawn text
 * no longer fits the lines that were measured.
 */
#include "TessarontKit/screens/controls/PaintedText.h"

#include <QColor>
#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>

namespace tessaront::PaintedText {

namespace {

// One paragraph's lines into lines, with room for at most left more; whether all of it fitted.
bool wrapParagraph(const QString& text, const QFont& font, const QFontMetrics& metrics, int width, int left, Lines& lines) {
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    bool whole = true;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        // A left of 0 never counts down to 1, so it means no limit.
        if (left == 1) {
            // The last line allowed takes the whole remainder, not just its own words, so that
            // elidedText can fill the width and end in an ellipsis.
            QString rest = text.mid(line.textStart());
            bool more = line.textStart() + line.textLength() < text.size();
            lines.lines.push_back(more ? metrics.elidedText(rest, Qt::ElideRight, width) : rest.trimmed());
            whole = !more;
            break;
        }
        lines.lines.push_back(text.mid(line.textStart(), line.textLength()).trimmed());
        if (left > 0)
            --left;
    }
    layout.endLayout();
    return whole;
}

}

Lines wrap(const QString& text, const QFont& font, int width, int maxLines, Breaks breaks) {
    Lines wrapped;
    QFontMetrics metrics(font);
    wrapped.lineHeight = metrics.lineSpacing();
    if (breaks == Breaks::asSpaces) {
        QString flat = text;
        flat.replace(QLatin1Char('\n'), QLatin1Char(' '));
        wrapParagraph(flat, font, metrics, width, maxLines, wrapped);
    } else {
        const auto paragraphs = text.split(QLatin1Char('\n'));
        for (qsizetype i = 0; i < paragraphs.size(); ++i) {
            // All paragraphs share one budget: with maxLines 3 and two lines used, the next gets
            // 1. The loop has to stop at 0, which wrapParagraph would take as unlimited.
            int left = maxLines > 0 ? maxLines - int(wrapped.lines.size()) : 0;
            if (maxLines > 0 && left <= 0)
                break;
            if (paragraphs[i].isEmpty()) {
                // A blank line is kept as an empty string and uses up one line of the budget.
                wrapped.lines.push_back({});
                continue;
            }
            if (!wrapParagraph(paragraphs[i], font, metrics, width, left, wrapped))
                break;
        }
    }
    // At least one line comes back even for empty text, so height() covers one line.
    if (wrapped.lines.empty())
        wrapped.lines.push_back({});
    return wrapped;
}

void paint(QPainter& painter, const Lines& lines, const QFont& font, const QColor& colour, int x, int y, int width) {
    painter.setFont(font);
    painter.setPen(colour);
    for (const auto& line : lines.lines) {
        painter.drawText(QRect(x, y, width, lines.lineHeight), Qt::AlignLeft | Qt::AlignVCenter, line);
        y += lines.lineHeight;
    }
}

}
