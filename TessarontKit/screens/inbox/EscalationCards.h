// EscalationCards: the inbox list's cards: one value per escalation as the list shows it, the
// list model of them, and the delegate that paints a card (state chip, who asked and when, the
// headline, the card's line, and Approve, Reject and the evidence link as painted buttons).
#pragma once

#include "TessarontKit/screens/controls/CardListModel.h"
#include "TessarontKit/screens/controls/CardListView.h"
#include "contracts/EscalationRecords.h"

#include <optional>
#include <string>

namespace tessaront {

struct EscalationCard {
    std::string id;
    Escalation escalation;
    std::string source;
    std::string age;
    bool chosen = false;  // the escalation the detail shows
    bool sending = false; // an answer is on its way: the buttons are off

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
    std::vector<std::pair<QRect, CardAction>> actions(const QRect& card, const QModelIndex& index) const override;

private:
    const EscalationCard* cardAt(const QModelIndex& index) const;
};

}
