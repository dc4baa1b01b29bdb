// EscalationCards: the inbox list's cards: one value per escalation as the list shows it, the
// list model of them, and the delegate that paints a card (state chip, who asked and when, the
// headline, the card's line, and Approve, Reject and the evidence link as painted buttons).
#pragma once

#include "TessarontScreens/controls/CardListModel.h"
#include "TessarontScreens/controls/CardListView.h"
#include "TessarontKit/service/Timestamps.h"
#include "contracts/EscalationRecords.h"

#include <optional>
#include <string>

namespace tessaront {

struct EscalationCard {
    std::string id;
    Escalation escalation;
    std::string source;
    std::string age;
    std::optional<Instant> created; // the escalation's createdAt, read once
    Instant ageChanges = Instant::min(); // when age is written differently next
    bool chosen = false;  // the escalation the detail shows
    bool sending = false; // an answer is on its way: the buttons are off
    std::size_t heightKey = 0; // the escalation's hash: what sets the card's height (shaped())

    // Who asked, when and whether it is chosen or busy are painted on lines of their own; only
    // the escalation (its headline, its line, its tool call, its buttons) sets the height.
    std::size_t shape() const { return heightKey; }
    static EscalationCard shaped(EscalationCard card);

    friend bool operator==(const EscalationCard&, const EscalationCard&) = default;
};

using EscalationCardModel = CardListModel<EscalationCard>;

// The card's painted buttons.
enum class CardButton { approve = 1, reject = 2, link = 3 };

// The accessible text (the headline) and description of a card.
QVariant describeEscalationCard(const EscalationCard& card, int role);

class EscalationCardDelegate : public CardDelegate {
public:
    explicit EscalationCardDelegate(QObject* parent = nullptr);

    // The narrowest list whose cards still hold their buttons in their row (a card with Approve,
    // Reject and the wider of the link buttons), the list's margins included.
    int leastListWidth() const;

protected:
    int contentHeight(const QModelIndex& index, int width) const override;
    bool chosen(const QModelIndex& index) const override;
    void paintContent(QPainter& painter, const QRect& card, const QModelIndex& index) const override;
    RowControls actions(const QRect& card, const QModelIndex& index) const override;

private:
    const EscalationCard* cardAt(const QModelIndex& index) const;
};

}
