// InboxListView: the inbox's left column: "Inbox" with how many decisions wait, the filter tabs,
// the message of the last failure, and one card per escalation under the chosen filter (or a
// short note when it holds none). Built once; the section renders it with the id of the
// escalation the detail shows. The cards are a list model with a delegate, merged by id at every
// change, so the current card, the selection and the scroll position survive a reload.
#pragma once

#include "TessarontScreens/inbox/EscalationCards.h"
#include "TessarontKit/inbox/InboxState.h"
#include "TessarontKit/service/WallClock.h"
#include "contracts/ProjectRecords.h"

#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

class QLabel;
class QStackedWidget;

namespace tessaront {

class CardListView;
class InboxModel;
struct InboxState;
class TessarontButton;

namespace inbox_detail {
class FilterTab;
class EmptyInboxView;
}

class InboxListView : public QWidget {
public:
    // Its width beside the detail while the section has room for both.
    static constexpr int columnWidth = 440;

    // onOpen: show this escalation in the detail; onLink: open this address.
    InboxListView(std::shared_ptr<InboxModel> model, WallClock clock, std::function<void(const std::string& id)> onOpen,
                  std::function<void(const std::string& url)> onLink, QWidget* parent = nullptr);
    ~InboxListView() override;

    // Shows the model's state, the card of shown marked as the chosen one.
    void render(const std::optional<std::string>& shown);

    CardListView* cards() const { return m_cards; }
    const EscalationCardModel& cardModel() const { return *m_cardModel; }

private:
    void answer(int row, int action);
    // Whether the cards are the state's as it is now, but for their ages: the same escalations
    // under the filter, each as it was, busy and chosen as before, from the same projects.
    bool cardsAreCurrent(const InboxState& state, const std::optional<std::string>& shown) const;
    // The cards, the note of an empty filter, or nothing while the first load runs.
    void showBody(const InboxState& state, bool empty);

    std::shared_ptr<InboxModel> m_model;
    WallClock m_clock;
    std::function<void(const std::string&)> m_onOpen;
    std::function<void(const std::string&)> m_onLink;
    std::optional<std::string> m_problem;
    std::optional<std::string> m_shown;
    SharedList<Project> m_projects; // whose names the cards' sources show
    // What the cards were last found current with: while the state still shares these
    // escalations and the rest is as it was, they are current without a look at each of them.
    struct CardsFrom {
        SharedList<Escalation> escalations;
        InboxFilter filter;
        std::set<std::string> sending;
        std::optional<std::string> shown;
    };
    std::optional<CardsFrom> m_cardsFrom;
    Instant m_agesChange = Instant::min();       // when the first of the cards' ages changes next
    const date::time_zone* m_agesZone = nullptr; // the zone they are written in

    QLabel* m_title = nullptr;
    std::array<inbox_detail::FilterTab*, 3> m_tabs{};
    TessarontButton* m_refresh = nullptr;
    QLabel* m_message = nullptr;
    QStackedWidget* m_body = nullptr;
    EscalationCardModel* m_cardModel = nullptr;
    CardListView* m_cards = nullptr;
    inbox_detail::EmptyInboxView* m_empty = nullptr;
    QWidget* m_nothing = nullptr;
};

}
