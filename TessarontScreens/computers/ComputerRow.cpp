#include "TessarontScreens/computers/ComputerRow.h"

#include "TessarontKit/computers/ComputersText.h"
#include "TessarontScreens/controls/Chip.h"
#include "TessarontScreens/controls/Fonts.h"
#include "TessarontScreens/controls/Lucide.h"
#include "TessarontScreens/controls/Palette.h"
#include "TessarontScreens/controls/Shapes.h"
#include "TessarontScreens/controls/Spacing.h"
#include "TessarontScreens/controls/Styling.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace tessaront {

namespace {

constexpr int separator = Border::width; // the line above every row but the first
constexpr QMargins padding = Insets::row;
constexpr int iconSide = 18;
constexpr int gap = Space::pt12;        // between the icon, the texts and the chip
constexpr int beforeChip = 2 * gap;     // the flexible space at its least, and the gap after it
constexpr int underName = Space::pt2;

QFont nameFont() { return Fonts::body(); }
QFont lineFont() { return Fonts::caption(); }
QFont chipFont() { return Fonts::footnoteMedium(); }

// A line of text on whole pixels, as a label sets it.
int lineHeight(const QFont& font) { return int(std::ceil(QFontMetricsF(font).height())); }

// Room for a letter and the ellipsis.
int leastTextWidth() { return QFontMetrics(nameFont()).horizontalAdvance(QStringLiteral("W\u2026")); }

}

ComputerRow::ComputerRow(QWidget* parent) : QWidget(parent) {
    PaintedPartsAccess::install();
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void ComputerRow::render(const QString& name, const QString& line, bool online) {
    auto hint = sizeHint();
    bool changedAny = false;
    auto keep = [&](auto& field, const auto& value, Part part) {
        if (field == value)
            return;
        field = value;
        changedAny = true;
        changed(part);
    };
    keep(m_name, name, Part::name);
    keep(m_line, line, Part::line);
    keep(m_online, online, Part::chip);
    if (auto spoken = m_name + QStringLiteral(", ") + chipLabel(); spoken != accessibleName())
        setAccessibleName(spoken);
    if (!changedAny)
        return;
    m_textWidth = std::max(QFontMetrics(nameFont()).horizontalAdvance(m_name),
                           QFontMetrics(lineFont()).horizontalAdvance(m_line));
    // The line moves on every 30 seconds; only a new size lays the card out again.
    if (sizeHint() != hint)
        updateGeometry();
    update();
}

void ComputerRow::setDivider(Divider divider) {
    if (divider == m_divider)
        return;
    m_divider = divider;
    updateGeometry();
    update();
}

void ComputerRow::changed(Part part) { PaintedPartsAccess::changed(*this, int(part)); }

QString ComputerRow::chipLabel() const {
    return Styling::text(m_online ? ComputersText::online : ComputersText::offline);
}

QString ComputerRow::text(Part part) const {
    switch (part) {
    case Part::icon: return Styling::text(ComputersText::computerIconName);
    case Part::name: return m_name;
    case Part::line: return m_line;
    case Part::chip: return chipLabel();
    }
    return {};
}

QAccessible::Role ComputerRow::partRole(int part) const {
    switch (Part(part)) {
    case Part::icon: return QAccessible::Graphic;
    case Part::chip: return QAccessible::Client; // a chip is a plain panel wherever it stands
    default: return QAccessible::StaticText;
    }
}

int ComputerRow::contentHeight() const {
    int texts = lineHeight(nameFont()) + underName + lineHeight(lineFont());
    return std::max({iconSide, texts, Chip::measure(chipLabel(), chipFont()).height()});
}

int ComputerRow::fixedWidth() const {
    return padding.left() + iconSide + gap + beforeChip + Chip::measure(chipLabel(), chipFont()).width() + padding.right();
}

// As the row's layout of widgets placed them: the icon and the texts from the left, the chip at
// its own size at the right end, each centred in the row's height; the texts take what is left.
ComputerRow::Placed ComputerRow::placedAt(int width) const {
    Placed placed;
    int content = contentHeight();
    int top = (m_divider == Divider::above ? separator : 0) + padding.top();
    auto centred = [&](int left, QSize size) { return QRect(QPoint(left, top + (content - size.height()) / 2), size); };
    placed.icon = centred(padding.left(), {iconSide, iconSide});
    auto chip = Chip::measure(chipLabel(), chipFont());
    placed.chip = centred(width - padding.right() - chip.width(), chip);
    int left = padding.left() + iconSide + gap;
    int textWidth = std::max(0, placed.chip.left() - beforeChip - left);
    int nameHeight = lineHeight(nameFont());
    auto texts = centred(left, {textWidth, nameHeight + underName + lineHeight(lineFont())});
    placed.name = QRect(texts.topLeft(), QSize(textWidth, nameHeight));
    placed.line = QRect(texts.left(), texts.top() + nameHeight + underName, textWidth, lineHeight(lineFont()));
    return placed;
}

QRect ComputerRow::rectOf(Part part) const {
    auto placed = placedAt(width());
    switch (part) {
    case Part::icon: return placed.icon;
    case Part::name: return placed.name;
    case Part::line: return placed.line;
    case Part::chip: return placed.chip;
    }
    return {};
}

QSize ComputerRow::sizeHint() const {
    int height = (m_divider == Divider::above ? separator : 0) + padding.top() + contentHeight() + padding.bottom();
    return {fixedWidth() + m_textWidth, height};
}

// The texts give way first: a long name is cut, never widens the page.
QSize ComputerRow::minimumSizeHint() const { return {fixedWidth() + std::min(m_textWidth, leastTextWidth()), sizeHint().height()}; }

void ComputerRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (m_divider == Divider::above)
        painter.fillRect(QRect(0, 0, width(), separator), Palette::line());
    auto placed = placedAt(width());
    painter.drawPixmap(placed.icon.topLeft(), LucideIcons::image(Lucide::laptop, iconSide, Palette::secondaryText(), devicePixelRatioF()));
    auto line = [&](const QRect& bounds, const QString& text, const QFont& font, const QColor& colour) {
        painter.setFont(font);
        painter.setPen(colour);
        painter.drawText(bounds, Qt::AlignLeft | Qt::AlignVCenter,
                         QFontMetrics(font).elidedText(text, Qt::ElideRight, bounds.width()));
    };
    line(placed.name, m_name, nameFont(), Palette::text());
    line(placed.line, m_line, lineFont(), Palette::secondaryText());
    Chip::paint(painter, placed.chip, chipLabel(), m_online ? Palette::accent() : Palette::danger(), chipFont());
}

}
