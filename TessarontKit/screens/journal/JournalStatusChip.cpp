/*
 * Shows a journal entry's status as a small capsule with a dot, either as a widget or painted
 * straight onto a painter. The widget side turns the entry into a word and a tone and leaves the
 * rest to StatusPill. The painting side needs no widget: paintAt() takes its size from measure(),
 * so both must keep to the same margins and font.
 */
#include "TessarontKit/screens/journal/JournalStatusChip.h"

#include "TessarontKit/journal/JournalText.h"
#include "TessarontKit/screens/controls/Palette.h"
#include "TessarontKit/screens/controls/Shapes.h"
#include "TessarontKit/screens/controls/Spacing.h"
#include "TessarontKit/screens/controls/Styling.h"

#include <QPainter>
#include <QPainterPath>

namespace tessaront {

namespace {

constexpr int sideMargin = Space::pt8;
constexpr int dot = 6;
constexpr int gap = Space::pt5;
constexpr int endMargin = Space::pt3;

// Shared by measure() and paintAt(); with two different fonts the label would no longer fit the
// measured width.
QFont pillFont() { return Fonts::captionMedium(); }

}

JournalStatusChip::JournalStatusChip(const JournalEntry& entry, QWidget* parent)
    : StatusPill(Styling::text(JournalText::statusWord(entry)), JournalText::tone(entry), parent) {}

void JournalStatusChip::set(const JournalEntry& entry) {
    StatusPill::set(Styling::text(JournalText::statusWord(entry)), JournalText::tone(entry));
}

QSize JournalStatusChip::measure(const QString& label) {
    QFontMetrics metrics(pillFont());
    return {sideMargin + dot + gap + metrics.horizontalAdvance(label) + sideMargin, metrics.height() + 2 * endMargin};
}

QSize JournalStatusChip::paintAt(QPainter& painter, QPoint topLeft, const QString& label, JournalTone tone) {
    auto size = measure(label);
    auto colour = toneColour(tone);
    QRectF bounds(topLeft, size);
    // Pen, brush, font and the antialiasing hint change below; save and restore hand the painter
    // back as it came.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath capsule;
    capsule.addRoundedRect(bounds, Radius::capsule(bounds.height()), Radius::capsule(bounds.height()));
    painter.fillPath(capsule, Palette::withOpacity(colour, 0.14));
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    // The dot is centred by height: in a capsule 20 high its top is (20 - 6) / 2 = 7 below the
    // capsule's.
    painter.drawEllipse(QRectF(bounds.left() + sideMargin, bounds.top() + (bounds.height() - dot) / 2, dot, dot));
    painter.setPen(colour);
    painter.setFont(pillFont());
    int x = topLeft.x() + sideMargin + dot + gap;
    painter.drawText(QRect(x, topLeft.y(), size.width() - (x - topLeft.x()), size.height()),
                     Qt::AlignVCenter | Qt::AlignLeft, label);
    painter.restore();
    return size;
}

}
