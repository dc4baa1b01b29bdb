/*
 * Lays out, paints and reports the buttons of an escalation's card in the inbox list. layoutOf()
 * is the one source of geometry: contentHeight(), paintContent() and actions() all call it with
 * the card and a width, so height, pixels and button areas agree as long as that width is the
 * same. It works from the card's corner at 0, 0, and the painting and the actions shift the result
 * to the card's place in the list. No layout is kept between calls, and an index without a card
 * gives an empty result everywhere.
 */
#include "TessarontScreens/inbox/EscalationCards.h"

#include "TessarontKit/inbox/InboxText.h"
#include "TessarontScreens/controls/Fonts.h"
#include "TessarontScreens/controls/Lucide.h"
#include "TessarontScreens/controls/PaintedText.h"
#include "TessarontScreens/controls/Palette.h"
#include "TessarontScreens/controls/Spacing.h"
#include "TessarontScreens/controls/StatusChip.h"
#include "TessarontScreens/controls/Styling.h"
#include "TessarontScreens/controls/TessarontButton.h"
#include "contracts/RecordCoding.h"

#include <QFontMetrics>
#include <QPainter>

namespace tessaront {

namespace {

constexpr int padding = Space::pt16;
constexpr int rowGap = Space::pt8;
constexpr int summaryLines = 2;
constexpr int buttonGap = Space::pt8;
constexpr CardDelegate::Margins cardMargins{Space::pt24, Space::pt16, 0};

QFont topFont() { return Fonts::caption(); }
QFont headlineFont() { return Fonts::headline(); }
QFont summaryFont() { return Fonts::body(); }

QString qt(const std::string& text) { return QString::fromStdString(text); }

using PaintedText::Lines;
using PaintedText::wrap;

// Has to be true exactly when buttonsOf(card) returns at least one button. layoutOf() adds the gap
// and the row on this test, so a new kind of button needs a change in both places.
bool hasActionRow(const EscalationCard& card) {
    return card.escalation.status == EscalationStatus::open || InboxText::evidenceLink(card.escalation).has_value();
}

// Where everything of a card goes, from its top-left corner at 0, 0 and its width.
struct CardLayout {
    QSize chip;
    int topHeight = 0;
    Lines headline;
    int headlineTop = 0;
    Lines summary;
    int summaryTop = 0;
    Lines toolCall;
    // Zero stands for no tool call line. A real line starts below the headline and the summary, so
    // its top is greater than zero, and paintContent() tests for that.
    int toolCallTop = 0;
    // In the order buttonsOf() returns them; paintContent() pairs the two lists by index.
    std::vector<std::pair<QRect, CardAction>> buttons;
    int height = 0;
};

struct ButtonSpec {
    CardButton which;
    QString label;
    ButtonKind kind;
};

// The buttons of a card, open or not, with a link of that title or none.
std::vector<ButtonSpec> buttonsOf(bool open, const std::optional<std::string>& linkTitle) {
    std::vector<ButtonSpec> specs;
    if (open) {
        specs.push_back({CardButton::approve, Styling::text(InboxText::approve), ButtonKind::primary});
        specs.push_back({CardButton::reject, Styling::text(InboxText::reject), ButtonKind::secondary});
    }
    if (linkTitle)
        specs.push_back({CardButton::link, qt(*linkTitle), ButtonKind::quiet});
    return specs;
}

std::vector<ButtonSpec> buttonsOf(const EscalationCard& card) {
    auto link = InboxText::evidenceLink(card.escalation);
    return buttonsOf(card.escalation.status == EscalationStatus::open,
                     link ? std::optional(link->title) : std::nullopt);
}

// The width of a row of the buttons, from the card's left edge to its right padding.
int rowWidth(const std::vector<ButtonSpec>& specs) {
    // Adds a gap after each button and takes the last one off at the end. With padding 16, gap 8
    // and buttons 80 and 70 wide, x goes 16, 104, 182, and the result is 182 - 8 + 16 = 190.
    int x = padding;
    for (const auto& spec : specs)
        x += TessarontButton::measure(spec.label, 0, ButtonSize::regular).width() + buttonGap;
    return x - buttonGap + padding;
}

CardLayout layoutOf(const EscalationCard& card, int width) {
    CardLayout layout;
    // A width below two paddings would give wrap() zero or a negative width, so at least 1 is
    // kept.
    int inner = std::max(1, width - 2 * padding);
    layout.chip = StatusChip::measure(card.escalation);
    layout.topHeight = std::max(layout.chip.height(), QFontMetrics(topFont()).height());
    int y = padding + layout.topHeight + rowGap;
    layout.headlineTop = y;
    layout.headline = wrap(qt(card.escalation.verdict), headlineFont(), inner, 0);
    y += layout.headline.height() + 4;
    layout.summaryTop = y;
    layout.summary = wrap(qt(InboxText::summaryLine(card.escalation)), summaryFont(), inner, summaryLines);
    y += layout.summary.height();
    // A held tool call names what Approve lets through, so nothing is approved unseen.
    if (auto line = InboxText::toolCallLine(card.escalation)) {
        y += 6;
        layout.toolCallTop = y;
        layout.toolCall = wrap(qt(*line), topFont(), inner, 2);
        y += layout.toolCall.height();
    }
    if (hasActionRow(card)) {
        y += 12;
        // The buttons stay in one row however narrow the card is; x just keeps growing.
        // leastListWidth() gives the list width at which the row still fits.
        int x = padding;
        int rowHeight = 0;
        for (const auto& spec : buttonsOf(card)) {
            auto size = TessarontButton::measure(spec.label, 0, ButtonSize::regular);
            layout.buttons.push_back({QRect(QPoint(x, y), size), CardAction{int(spec.which), !card.sending, spec.label}});
            x += size.width() + buttonGap;
            rowHeight = std::max(rowHeight, size.height());
        }
        y += rowHeight;
    }
    layout.height = y + padding;
    return layout;
}

}

EscalationCard EscalationCard::shaped(EscalationCard card) {
    // shape() returns this key, so a card has to go through here after its escalation is set or
    // changed. Without it the key stays at 0 or describes the earlier content.
    card.heightKey = hashValue(card.escalation);
    return card;
}

QVariant describeEscalationCard(const EscalationCard& card, int role) {
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: return qt(card.escalation.verdict);
    case Qt::AccessibleDescriptionRole:
    case Qt::ToolTipRole: return qt(InboxText::cardDescription(card.escalation, card.source, card.age));
    default: return {};
    }
}

EscalationCardDelegate::EscalationCardDelegate(QObject* parent) : CardDelegate(cardMargins, parent) {}

int EscalationCardDelegate::leastListWidth() const {
    // An open card's row with either link, measured from the titles: a sample address read
    // through the link rule would load libcurl for the main view's first frame.
    int widest = 0;
    for (auto title : {InboxText::openPullRequest, InboxText::openLink})
        widest = std::max(widest, rowWidth(buttonsOf(true, std::string(title))));
    // The row is measured inside the card, so the list's side margins are added on both sides: a
    // row of 300 with sides of 24 needs a list 348 wide.
    return widest + 2 * cardMargins.sides;
}

// Null when the index is invalid or belongs to another kind of model, a proxy over the card model
// included, since the cast looks at the index's own model.
const EscalationCard* EscalationCardDelegate::cardAt(const QModelIndex& index) const {
    auto* model = dynamic_cast<const EscalationCardModel*>(index.model());
    return model ? model->card(index) : nullptr;
}

int EscalationCardDelegate::contentHeight(const QModelIndex& index, int width) const {
    auto* card = cardAt(index);
    return card ? layoutOf(*card, width).height : 0;
}

bool EscalationCardDelegate::chosen(const QModelIndex& index) const {
    auto* card = cardAt(index);
    return card && card->chosen;
}

void EscalationCardDelegate::paintContent(QPainter& painter, const QRect& bounds, const QModelIndex& index) const {
    auto* card = cardAt(index);
    if (!card)
        return;
    auto layout = layoutOf(*card, bounds.width());
    int left = bounds.x() + padding;
    int inner = bounds.width() - 2 * padding;
    // The font and pen set below must not leak into whatever is painted next with the same
    // painter.
    painter.save();
    int top = bounds.y() + padding;
    StatusChip::paintAt(painter, QPoint(left, top + (layout.topHeight - layout.chip.height()) / 2), card->escalation);
    QFontMetrics topMetrics(topFont());
    auto age = qt(card->age);
    int ageWidth = topMetrics.horizontalAdvance(age);
    int sourceX = left + layout.chip.width() + 8;
    // The source gets what the chip and the age leave, with 8 on either side. With left 40, inner
    // 300, a chip of 60 and an age of 30, it starts at 108 and ends at 302, so it is 194 wide.
    // When nothing is left the width is 0 instead of negative.
    int sourceWidth = std::max(0, left + inner - ageWidth - 8 - sourceX);
    painter.setFont(topFont());
    painter.setPen(Palette::secondaryText());
    painter.drawText(QRect(sourceX, top, sourceWidth, layout.topHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     topMetrics.elidedText(qt(card->source), Qt::ElideRight, sourceWidth));
    painter.drawText(QRect(left + inner - ageWidth, top, ageWidth, layout.topHeight), Qt::AlignRight | Qt::AlignVCenter, age);
    PaintedText::paint(painter, layout.headline, headlineFont(), Palette::text(), left, bounds.y() + layout.headlineTop, inner);
    PaintedText::paint(painter, layout.summary, summaryFont(), Palette::secondaryText(), left, bounds.y() + layout.summaryTop, inner);
    if (layout.toolCallTop > 0)
        PaintedText::paint(painter, layout.toolCall, topFont(), Palette::warning(), left, bounds.y() + layout.toolCallTop, inner);
    // The layout holds areas and actions but not the button kind, so the specs are built again and
    // matched by position.
    auto specs = buttonsOf(*card);
    for (std::size_t i = 0; i < specs.size() && i < layout.buttons.size(); ++i) {
        QRect rect = layout.buttons[i].first.translated(bounds.topLeft());
        // Sending wins over pressed: a card with an answer on its way shows dimmed buttons even
        // under the pointer.
        double opacity = card->sending ? 0.5 : isPressed(index, int(specs[i].which)) ? 0.8 : 1.0;
        TessarontButton::paint(painter, rect, specs[i].label, {}, 0,
                               TessarontButton::Look{specs[i].kind, ButtonSize::regular, opacity, false});
    }
    painter.restore();
}

std::vector<std::pair<QRect, CardAction>> EscalationCardDelegate::actions(const QRect& bounds, const QModelIndex& index) const {
    auto* card = cardAt(index);
    if (!card)
        return {};
    auto layout = layoutOf(*card, bounds.width());
    // Moves the areas of this call's own layout from card to list coordinates, as paintContent()
    // does for drawing.
    for (auto& [rect, action] : layout.buttons)
        rect.translate(bounds.topLeft());
    return layout.buttons;
}

}
