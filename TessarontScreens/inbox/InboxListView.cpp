/*
 * Builds the inbox's list column once, then fills it from the model's state at each render. Input
 * flows outwards: refresh, the tabs and a card's answer buttons call the model, while opening a
 * card or its link calls the functions given to the constructor. Model changes are not observed
 * here, so the owner has to call render; only the end of an answer renders from within. render
 * first asks cardsAreCurrent: if the cards still stand, it rewrites just the ages that are due,
 * else it builds the listed cards anew and hands them to the card model.
 */
#include "TessarontScreens/inbox/InboxListView.h"

#include "TessarontKit/inbox/EscalationDetail.h"
#include "TessarontKit/inbox/InboxModel.h"
#include "TessarontScreens/controls/ChoiceButton.h"
#include "TessarontKit/inbox/InboxText.h"
#include "TessarontScreens/controls/CardListView.h"
#include "TessarontScreens/controls/FocusRing.h"
#include "TessarontScreens/controls/Fonts.h"
#include "TessarontScreens/controls/Lucide.h"
#include "TessarontScreens/controls/Palette.h"
#include "TessarontScreens/controls/Shapes.h"
#include "TessarontScreens/controls/Spacing.h"
#include "TessarontScreens/controls/Styling.h"
#include "TessarontScreens/controls/TessarontButton.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace tessaront {

namespace inbox_detail {

// One filter tab. The tabs are one exclusive choice, read as radio buttons with the current one
// checked; only the model's filter checks a tab.
class FilterTab : public ChoiceButton {
public:
    FilterTab(InboxFilter filter, QWidget* parent) : ChoiceButton(parent), m_filter(filter) {
        setText(Styling::text(InboxFilters::title(filter)));
        setAccessibleName(text());
        setCheckable(true);
        // Auto-exclusive buttons exclude each other only among siblings, so all tabs need the same
        // parent widget.
        setAutoExclusive(true);
        setCursor(Qt::PointingHandCursor);
        // The Tab key focuses a tab, a mouse click does not.
        setFocusPolicy(Qt::TabFocus);
        setFont(Fonts::calloutMedium());
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setFixedHeight(30);
    }
    InboxFilter filter() const { return m_filter; }
    // Leaves 14 on either side of the centred text: words 60 wide ask for 88 by 30.
    QSize sizeHint() const override { return {QFontMetrics(font()).horizontalAdvance(text()) + 28, 30}; }

    // Checking one tab unchecks the other, and each repaints itself then: the same filter paints nothing.
    void set(bool current) {
        // A false is ignored: Qt does not let the checked button of an exclusive group be
        // unchecked directly, so the tab goes off when another is checked. Callers must therefore
        // pass true to one tab.
        if (current && !isChecked())
            setChecked(true);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (isChecked()) {
            QPainterPath shape;
            shape.addRoundedRect(QRectF(rect()), Radius::small, Radius::small);
            painter.fillPath(shape, Palette::withOpacity(Palette::line(), 0.6));
        }
        painter.setPen(isChecked() ? Palette::text() : Palette::secondaryText());
        painter.setFont(font());
        painter.drawText(rect(), Qt::AlignCenter, text());
        if (FocusRing::shows(*this))
            FocusRing::paint(painter, QRectF(rect()), Radius::small);
    }

private:
    InboxFilter m_filter;
};

// The tabs' rounded box.
class TabBox : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        // The half-pixel inset keeps the 1-wide outline on whole pixels and inside the widget: at
        // a width of 100 the path runs from 0.5 to 99.5 and the pen covers 0 to 1 and 99 to 100.
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), Radius::control, Radius::control);
        painter.fillPath(shape, Palette::sidebar());
        painter.setPen(QPen(Palette::line(), 1));
        painter.drawPath(shape);
    }
};

// The round check mark of the empty note.
class EmptyMark : public QWidget {
public:
    explicit EmptyMark(QWidget* parent) : QWidget(parent) { setFixedSize(56, 56); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Palette::surface());
        painter.drawEllipse(rect());
        // (56 - 28) / 2 = 14 centres the 28 icon in the circle.
        painter.translate(14, 14);
        painter.setPen(Palette::accent());
        LucideIcons::drawIcon(Lucide::circleCheck, painter, 28);
    }
};

// The note shown when the chosen filter holds no escalation.
class EmptyInboxView : public QWidget {
public:
    explicit EmptyInboxView(QWidget* parent) : QWidget(parent) {
        Styling::fillBackground(*this, Palette::background());
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(Insets::sides(Space::pt24, Space::pt64));
        layout->setSpacing(Space::pt12);
        layout->addWidget(new EmptyMark(this), 0, Qt::AlignHCenter);
        // Starts without words, as they depend on the filter; set fills them in before the note is
        // shown.
        m_title = Styling::label({}, Fonts::title3(), Palette::text(), Styling::Wrap::no, this,
                                 Qt::AlignCenter);
        layout->addWidget(m_title);
        auto* note = Styling::label(Styling::text(InboxText::emptyNote), Fonts::body(), Palette::secondaryText(),
                                    Styling::Wrap::yes, this, Qt::AlignCenter);
        note->setMaximumWidth(380);
        layout->addWidget(note);
        layout->addStretch(1);
    }
    void set(InboxFilter filter) {
        auto title = Styling::text(InboxText::emptyTitle(filter));
        if (m_title->text() != title)
            Styling::setLabelText(*m_title, title);
    }

private:
    QLabel* m_title = nullptr;
};

}

using inbox_detail::EmptyInboxView;
using inbox_detail::FilterTab;

// The model must not be null, since render and the handlers use it unchecked; onOpen and onLink
// may be empty and are tested before each call. The count line and the tabs' checks stay blank
// until the first render.
InboxListView::InboxListView(std::shared_ptr<InboxModel> model, WallClock clock,
                             std::function<void(const std::string&)> onOpen, std::function<void(const std::string&)> onLink,
                             QWidget* parent)
    : QWidget(parent), m_model(std::move(model)), m_clock(std::move(clock)), m_onOpen(std::move(onOpen)),
      m_onLink(std::move(onLink)) {
    Styling::fillBackground(*this, Palette::background());
    setAccessibleName(Styling::text(InboxText::inboxTitle));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, Space::pt28, 0, 0);
    layout->setSpacing(Space::pt16);

    auto* head = new QVBoxLayout;
    head->setContentsMargins(Space::pt24, 0, Space::pt24, 0);
    head->setSpacing(Space::pt4);
    auto* titleRow = new QHBoxLayout;
    titleRow->addWidget(Styling::label(Styling::text(InboxText::inboxTitle), Fonts::pageTitle(),
                                       Palette::text(), Styling::Wrap::no, this));
    titleRow->addStretch(1);
    m_refresh = new TessarontButton(Styling::text(InboxText::refresh), ButtonKind::quiet, ButtonSize::small, ButtonWidth::hug, this);
    connect(m_refresh, &QAbstractButton::clicked, this, [this] { m_model->load(); });
    titleRow->addWidget(m_refresh, 0, Qt::AlignVCenter);
    head->addLayout(titleRow);
    // Despite its name this is the smaller line under the page title, which render fills with
    // needsYouTitle().
    m_title = Styling::label({}, Fonts::body(), Palette::secondaryText(), Styling::Wrap::no, this);
    head->addWidget(m_title);
    layout->addLayout(head);

    auto* tabs = new inbox_detail::TabBox(this);
    tabs->setAccessibleName(Styling::text(InboxText::filterTabsName));
    auto* tabLayout = new QHBoxLayout(tabs);
    tabLayout->setContentsMargins(Insets::all(Space::pt3));
    tabLayout->setSpacing(Space::pt2);
    // m_tabs has three slots and render dereferences each of them, so this list must hold exactly
    // three filters.
    const auto& filters = InboxFilters::all();
    for (std::size_t i = 0; i < filters.size(); ++i) {
        auto filter = filters[i];
        m_tabs[i] = new FilterTab(filter, tabs);
        connect(m_tabs[i], &QAbstractButton::clicked, this, [this, filter] { m_model->setFilter(filter); });
        // Assistive technology toggles a radio button instead of clicking it.
        connect(m_tabs[i], &QAbstractButton::toggled, this, [this, filter](bool on) {
            // The tab that goes off reports false and is passed over. The comparison stops a loop:
            // when render checks a tab, the state already has that filter, so nothing goes back to
            // the model.
            if (on && m_model->state().filter != filter)
                m_model->setFilter(filter);
        });
        tabLayout->addWidget(m_tabs[i]);
    }
    auto* tabRow = new QHBoxLayout;
    tabRow->setContentsMargins(Space::pt24, 0, Space::pt24, 0);
    tabRow->addWidget(tabs);
    layout->addLayout(tabRow);

    m_message = Styling::label({}, Fonts::callout(), Palette::danger(), Styling::Wrap::yes, this);
    m_message->setContentsMargins(Space::pt24, 0, Space::pt24, 0);
    m_message->hide();
    layout->addWidget(m_message);

    m_body = new QStackedWidget(this);
    m_cardModel = new EscalationCardModel(&describeEscalationCard, this);
    auto* delegate = new EscalationCardDelegate;
    m_cards = new CardListView(
        delegate, [this](int row) {
            // The row is looked up in the cards as they are at this moment; a row outside them,
            // such as -1, opens nothing.
            const auto& cards = m_cardModel->cards();
            if (row >= 0 && row < int(cards.size()) && m_onOpen)
                m_onOpen(cards[std::size_t(row)].id);
        },
        [this](int row, int action) { answer(row, action); }, m_body);
    m_cards->setModel(m_cardModel);
    // The column narrows with the window down to where its cards still hold their buttons.
    m_cards->setMinimumWidth(delegate->leastListWidth() + m_cards->verticalScrollBar()->sizeHint().width());
    m_cards->setAccessibleName(Styling::text(InboxText::escalationsName));
    m_empty = new EmptyInboxView(m_body);
    // A blank page for the time when there are no cards yet and it is too early to say that the
    // filter is empty.
    m_nothing = new QWidget(m_body);
    Styling::fillBackground(*m_nothing, Palette::background());
    m_body->addWidget(m_cards);
    m_body->addWidget(m_empty);
    m_body->addWidget(m_nothing);
    layout->addWidget(m_body, 1);
}

InboxListView::~InboxListView() = default;

// Brings every part of the column in line with the state. Labels are set only when their words
// differ, so a render that changes nothing leaves them alone.
void InboxListView::render(const std::optional<std::string>& shown) {
    const auto& state = m_model->state();
    m_shown = shown;
    auto title = Styling::text(state.needsYouTitle());
    if (m_title->text() != title)
        Styling::setLabelText(*m_title, title);
    for (auto* tab : m_tabs)
        tab->set(tab->filter() == state.filter);

    // One message at most, in this order: the problem of the last answer, the model's error, its
    // notice. With an error and a notice but no problem, the error shows. m_problem is replaced
    // only when another answer ends.
    const auto& message = m_problem ? m_problem : state.error() ? state.error() : state.notice;
    if (message) {
        auto text = QString::fromStdString(*message);
        if (m_message->text() != text)
            Styling::setLabelText(*m_message, text);
    }
    m_message->setVisible(message.has_value());

    // The clock and the zone are read once for all the cards: the zone is the system's local-time
    // link, resolved afresh at every reading. It is read only for cards: its first reading loads
    // the time zone database, which the empty list of the first frame does not need.
    auto now = m_clock.now();
    // Stays null until some card needs the zone; zoneNow then keeps the first reading, so one
    // render writes all its ages in the same zone.
    const date::time_zone* zone = nullptr;
    auto zoneNow = [&]() -> const date::time_zone& {
        if (!zone)
            zone = &m_clock.zone();
        return *zone;
    };
    // Each card's age and when it changes next, and when the first of them does.
    auto nextAgeChange = Instant::max();
    // Needs card.created set beforehand. A card without a readable time gets no age and does not
    // count towards the next change. With cards changing at 10:05 and 10:02, nextAgeChange ends as
    // 10:02.
    auto age = [&](EscalationCard& card) {
        if (!card.created)
            return;
        card.ageChanges = ageChangesAt(*card.created, now);
        nextAgeChange = std::min(nextAgeChange, card.ageChanges);
        card.age = relativeTime(*card.created, now, zoneNow());
    };
    // Has to run before the next line, because it compares the state with the m_cardsFrom of the
    // previous render.
    bool current = cardsAreCurrent(state, shown);
    // Stored on both paths: the cards either match this state already or are rebuilt from it
    // below. After a reload with equal contents, the next check can thus take the short way again.
    m_cardsFrom = CardsFrom{state.escalations, state.filter, state.sending, shown};
    if (current) {
        // Nothing but the time moved on (the model told of work under way, or of the roles'
        // activity): the ages are written again once one of them changes, and painted.
        if (!m_cardModel->cards().empty() && (now >= m_agesChange || &zoneNow() != m_agesZone)) {
            // Only the cards whose age changed are written again, unless the zone changed.
            bool rezoned = &zoneNow() != m_agesZone;
            bool aged = m_cardModel->repaintOnly([&](EscalationCard& card) {
                // A card that is not due still has to hand in its time. If one card is rewritten
                // at 10:01 and next changes at 10:03, while this one changes at 10:02, leaving it
                // out would keep its old age until 10:03.
                if (!rezoned && card.created && now < card.ageChanges) {
                    nextAgeChange = std::min(nextAgeChange, card.ageChanges);
                    return false;
                }
                // Compared afterwards so that a card whose words come out the same is not painted
                // again.
                auto before = card.age;
                age(card);
                return card.age != before;
            });
            // Stored only after the cards were gone through. When that is skipped, nextAgeChange
            // is still Instant::max(), and storing it would keep the ages from ever falling due.
            m_agesChange = nextAgeChange;
            m_agesZone = zone;
            if (aged)
                m_cards->viewport()->update();
        }
        m_cards->showChosen(shown ? m_cardModel->row(*shown) : std::nullopt);
        // Needed although the cards stand: with an empty list, loading may have ended or the
        // filter changed, which alters the page or the note's title.
        showBody(state, m_cardModel->cards().empty());
        return;
    }
    // Kept only here, as the path above is reached only when the projects equal m_projects.
    m_projects = state.projects;
    std::vector<EscalationCard> cards;
    for (const auto& escalation : state.escalations) {
        if (!state.lists(escalation))
            continue;
        EscalationCard card;
        card.id = escalation.id;
        card.source = state.source(escalation);
        card.created = parseTimestamp(escalation.createdAt);
        // Follows created, which it reads, and comes before shaped, which takes the card with its
        // age written.
        age(card);
        // shown can name an escalation that the filter leaves out; then no card is marked.
        card.chosen = shown && *shown == escalation.id;
        card.sending = state.sending.contains(escalation.id);
        card.escalation = escalation;
        cards.push_back(EscalationCard::shaped(std::move(card)));
    }
    m_agesChange = nextAgeChange;
    m_agesZone = zone;
    // Read now, because cards is moved into the model below.
    bool empty = cards.empty();
    // A change of what is painted only (an age, the chosen card, a card busy) paints the cards
    // again without laying out a single one.
    bool repaint = false;
    m_cards->quietly([&] { repaint = m_cardModel->setCards(std::move(cards)); });
    if (repaint)
        m_cards->viewport()->update();
    // Comes after setCards, since the row must be a place in the new list.
    m_cards->showChosen(shown ? m_cardModel->row(*shown) : std::nullopt);
    showBody(state, empty);
}

// Cards win even while loading, so a reload does not blank a filled list. Without cards, loading
// gives the blank page, and only a finished load gives the note.
void InboxListView::showBody(const InboxState& state, bool empty) {
    if (!empty) {
        m_body->setCurrentWidget(m_cards);
    } else if (state.loading()) {
        m_body->setCurrentWidget(m_nothing);
    } else {
        m_empty->set(state.filter);
        m_body->setCurrentWidget(m_empty);
    }
}

// Tries a cheap comparison with the last render's inputs first, then goes card by card. The second
// way also finds cards current after a reload with equal contents, or after a filter change that
// lists the same escalations.
bool InboxListView::cardsAreCurrent(const InboxState& state, const std::optional<std::string>& shown) const {
    // Checked first because a card's source comes from the projects, and neither comparison below
    // looks at it.
    if (!(state.projects == m_projects))
        return false;
    if (m_cardsFrom && state.escalations.shares(m_cardsFrom->escalations) && state.filter == m_cardsFrom->filter &&
        state.sending == m_cardsFrom->sending && shown == m_cardsFrom->shown)
        return true;
    const auto& cards = m_cardModel->cards();
    std::size_t at = 0;
    // Walks the listed escalations and the cards in step, so a changed order counts as a
    // difference too.
    for (const auto& escalation : state.escalations) {
        if (!state.lists(escalation))
            continue;
        // More listed than there are cards: with 2 cards, the third listed escalation ends here.
        if (at >= cards.size())
            return false;
        const auto& card = cards[at++];
        bool chosen = shown && *shown == escalation.id;
        if (card.id != escalation.id || card.chosen != chosen || card.sending != state.sending.contains(escalation.id) ||
            !(card.escalation == escalation))
            return false;
    }
    // Catches the opposite case: with 3 cards and 2 listed escalations, at stops at 2 and the
    // cards are out of date.
    return at == cards.size();
}

// Carries out a press on one of a card's buttons. The link goes to m_onLink; the others send an
// answer to the model, whose end comes back through the callback below.
void InboxListView::answer(int row, int action) {
    const auto& cards = m_cardModel->cards();
    if (row < 0 || row >= int(cards.size()))
        return;
    const auto& card = cards[std::size_t(row)];
    if (action == int(CardButton::link)) {
        if (auto link = InboxText::evidenceLink(card.escalation); link && m_onLink)
            m_onLink(link->url);
        // Returns even when the card has no link, so a link press can never fall through and be
        // sent as an answer.
        return;
    }
    // Whatever is neither link nor approve is sent as a rejection, so a new CardButton has to be
    // handled above this line.
    auto kind = action == int(CardButton::approve) ? EscalationAnswerKind::approve : EscalationAnswerKind::reject;
    // The answer may end after this view is gone. The QPointer turns null then, and the callback
    // does nothing; a captured this would dangle.
    QPointer<InboxListView> self(this);
    m_model->answer(card.id, EscalationAnswer{kind, std::nullopt, std::nullopt}, [self](const Ended& end) {
        if (!self)
            return;
        // Overwrites the problem of the answer before, whatever this one's end yields.
        self->m_problem = EscalationDetail::listProblem(end);
        // Rendered directly, since m_problem belongs to the view and is no part of the model's
        // state. m_shown is the choice of the latest render, which may have changed since the
        // button was pressed.
        self->render(self->m_shown);
    });
}

}
