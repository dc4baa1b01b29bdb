// The inbox section's widgets over a real inbox model (a route transport, a manual queue and an
// inline pool): which escalation the two panes show and how choosing a card sets it; the list's
// rows, current card and selection kept across a reload; one press giving one send with the bar
// disabled while it runs; a typed note kept when the send is refused as busy; Return and Escape
// in the answer sheet; links handed to the opener only when they are http or https; a card's
// Approve, Reject and link as controls of the keyboard and of assistive technology; and the
// person's place, choice and current card kept over ten minutes of reloads, ages only repainted;
// a reload that brings nothing new painting nothing.
#include "TessarontKit/inbox/InboxModel.h"
#include "TessarontKit/inbox/InboxText.h"
#include "TessarontScreens/controls/CardListView.h"
#include "TessarontScreens/controls/SheetHost.h"
#include "TessarontScreens/controls/TessarontButton.h"
#include "TessarontScreens/inbox/AnswerSheet.h"
#include "TessarontScreens/inbox/EscalationCards.h"
#include "TessarontScreens/inbox/EscalationDetailView.h"
#include "TessarontScreens/inbox/InboxListView.h"
#include "TessarontScreens/inbox/InboxSection.h"
#include "tests/support/TestPageContext.h"
#include "TessarontKit/mainview/Navigation.h"
#include "contracts/JobResultRecords.h"
#include "contracts/RecordCoding.h"
#include "tests/support/InboxSamples.h"
#include "tests/support/OffscreenApplication.h"
#include "tests/support/RouteTransport.h"
#include "tests/support/ScreenHarness.h"
#include "tests/support/WidgetChecks.h"
#include "foundation/time/ISO8601.h"

#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QScrollBar>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

namespace tessaront {
namespace {

using test::escalation;
using test::named;
using test::withOptions;

std::string listOf(std::vector<Escalation> escalations) { return encode(ListEscalationsResponse{std::move(escalations)}); }

class InboxScreensTest : public ::testing::Test, protected test::ScreenHarness, protected test::ApiHarness {
protected:
    InboxScreensTest() {
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(section);
        window.resize(1039, 800);
        window.show();
        QApplication::setActiveWindow(&window);
        QApplication::processEvents();
    }
    ~InboxScreensTest() override {
        sheets.dismiss();
        QApplication::processEvents();
    }

    void load(std::vector<Escalation> escalations) {
        transport->answer("GET /v1/escalations", 200, listOf(std::move(escalations)));
        transport->answer("GET /v1/projects", 200, encode(ListProjectsResponse{{test::project("p1", "Shop")}}));
        transport->answer("GET /v1/activity", 200, encode(Activity{}));
        model->load();
        settle();
    }
    long posts(const std::string& id) const {
        auto routes = transport->routes();
        return std::count(routes.begin(), routes.end(), "POST /v1/escalations/" + id + "/answer");
    }
    std::vector<std::string> bodies(const std::string& id) const {
        std::vector<std::string> found;
        for (const auto& sent : transport->sent())
            if (sent.route == "POST /v1/escalations/" + id + "/answer")
                found.push_back(sent.body);
        return found;
    }
    void answersWith(const std::string& id, const char* kind) {
        auto answered = escalation(id, "answered");
        answered.answer = test::answerOf(kind);
        transport->answer("POST /v1/escalations/" + id + "/answer", 200, encode(answered));
    }
    std::vector<std::string> listedIds() const {
        std::vector<std::string> ids;
        for (const auto& card : section->list()->cardModel().cards())
            ids.push_back(card.id);
        return ids;
    }
    std::optional<std::string> chosenCard() const {
        std::optional<std::string> chosen;
        for (const auto& card : section->list()->cardModel().cards())
            if (card.chosen) {
                EXPECT_FALSE(chosen) << "two cards are drawn chosen";
                chosen = card.id;
            }
        return chosen;
    }
    std::optional<std::string> shownId() const {
        if (!section->showsDetail() || !section->detail()->escalation())
            return std::nullopt;
        return section->detail()->escalation()->id;
    }
    TessarontButton* bar(int which) const { return section->detail()->button(which); }

    QApplication& app = test::offscreenApplication(); // first: the widgets below need it
    std::shared_ptr<InboxModel> model = InboxModel::create(
        InboxRepository(api()),
        {queue, pool}, [] {});
    QWidget window;
    SheetHost sheets{window};
    // The queue's own time moves the clock the ages are written by.
    int clockReads = 0;
    test::TestPageContext page{{queue, pool},
                               sheets,
                               WallClock(
                                   [this] {
                                       ++clockReads;
                                       return *parseTimestamp("2026-03-04T12:30:00Z") + queue.now();
                                   },
                                   *date::locate_zone("UTC"))};
    Navigation& navigation = page.navigation;
    InboxSection* section = new InboxSection(model, page.context);
};

TEST_F(InboxScreensTest, TheShownEscalationOfTheTwoPanes) {
    EXPECT_FALSE(section->showsDetail()) << "nothing loaded: the plain background";
    load({escalation("a1", "answered"), escalation("o1"), escalation("o2")});
    // Nothing chosen: the first under Needs you, marked in the list.
    EXPECT_EQ(shownId(), "o1");
    EXPECT_EQ(chosenCard(), "o1");
    EXPECT_EQ(listedIds(), (std::vector<std::string>{"o1", "o2"}));
    EXPECT_FALSE(navigation.state().selection) << "showing the first is no choice";

    // Choosing a card by the keyboard sets the navigation's choice, and the detail follows.
    auto* cards = section->list()->cards();
    cards->setFocus(Qt::TabFocusReason);
    QTest::keyClick(cards, Qt::Key_Down);
    QApplication::processEvents();
    EXPECT_EQ(navigation.state().selection, "o2");
    EXPECT_EQ(shownId(), "o2");
    EXPECT_EQ(chosenCard(), "o2");
    EXPECT_EQ(navigation.state().showRequests, 0u) << "choosing a card does not ask to show the window";

    // A click on a card chooses it too.
    auto first = cards->model()->index(0, 0);
    auto rect = cards->visualRect(first);
    QTest::mouseClick(cards->viewport(), Qt::LeftButton, {}, rect.topLeft() + QPoint(rect.width() / 2, 30));
    QApplication::processEvents();
    EXPECT_EQ(navigation.state().selection, "o1");

    // The chosen one answered: it leaves Needs you but stays shown.
    answersWith("o1", "approve");
    bar(EscalationDetailView::approveButton)->click();
    settle();
    EXPECT_EQ(listedIds(), (std::vector<std::string>{"o2"}));
    EXPECT_EQ(shownId(), "o1");
    EXPECT_FALSE(chosenCard()) << "the shown one is not listed under this filter";

    // The chosen one gone after a reload: the first under the filter, the choice kept.
    load({escalation("o2"), escalation("o3")});
    EXPECT_EQ(shownId(), "o2");
    EXPECT_EQ(navigation.state().selection, "o1");

    // Nothing under the filter and nothing that the choice names: the plain background.
    load({escalation("a1", "answered")});
    EXPECT_FALSE(section->showsDetail());
    model->setFilter(InboxFilter::answered);
    QApplication::processEvents();
    EXPECT_EQ(shownId(), "a1");
}

TEST_F(InboxScreensTest, TheListKeepsItsRowsAcrossAReload) {
    load({escalation("e1"), escalation("e2"), escalation("e3"), escalation("e4")});
    auto* cards = section->list()->cards();
    auto* rows = cards->model();
    QPersistentModelIndex kept = rows->index(2, 0); // e3
    navigation.choose("e3");
    QApplication::processEvents();
    cards->setCurrentIndex(rows->index(2, 0));
    int resets = 0;
    QObject::connect(rows, &QAbstractItemModel::modelReset, [&] { ++resets; });

    auto changed = escalation("e3");
    changed.verdict = "a new headline";
    load({escalation("e5"), escalation("e1"), changed, escalation("e2")});
    EXPECT_EQ(listedIds(), (std::vector<std::string>{"e5", "e1", "e3", "e2"}));
    EXPECT_EQ(resets, 0) << "a reload merges by id instead of starting the list afresh";
    ASSERT_TRUE(kept.isValid()) << "the row of an escalation still listed was dropped";
    EXPECT_EQ(kept.row(), 2);
    EXPECT_EQ(kept.data(Qt::AccessibleTextRole).toString(), "a new headline");
    EXPECT_EQ(cards->currentIndex().data(Qt::AccessibleTextRole).toString(), "a new headline")
        << "the current card moved with its escalation";
    auto selected = cards->selectionModel()->selectedIndexes();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected.front().row(), 2);
}

TEST_F(InboxScreensTest, OnePressSendsOnceWithTheBarDisabledMeanwhile) {
    load({withOptions(escalation("e1"), {"Ship", "Wait"})});
    navigation.choose("e1");
    answersWith("e1", "approve");
    auto* approve = bar(EscalationDetailView::approveButton);
    section->detail()->note()->setText("  go ahead \n");
    named<QAbstractButton>(*section->detail(), "Wait")->click();
    approve->click();
    // The send is under way: the note and every button of the bar are off.
    EXPECT_FALSE(section->detail()->note()->isEnabled());
    for (int which : {EscalationDetailView::approveButton, EscalationDetailView::editButton,
                      EscalationDetailView::respondButton, EscalationDetailView::rejectButton})
        EXPECT_FALSE(bar(which)->isEnabled()) << which;
    EXPECT_FALSE(named<QAbstractButton>(*section->detail(), "Ship")->isEnabled()) << "no row is pickable";
    approve->click();
    QTest::keyClick(section->detail(), Qt::Key_Return, Qt::ControlModifier);
    settle();
    EXPECT_EQ(posts("e1"), 1) << "one press, one send";
    ASSERT_EQ(bodies("e1").size(), 1u);
    EXPECT_EQ(bodies("e1")[0], R"({"kind":"approve","text":"go ahead","option":1})");
    EXPECT_TRUE(named<QLabel>(*section->detail(), "Answered: Approve")) << "the bar gave way to the answered line";

    // A card's Approve: one send for a double click, its buttons off while it runs.
    load({escalation("e2"), escalation("e3")});
    answersWith("e3", "approve");
    auto* cards = section->list()->cards();
    auto rect = cards->visualRect(cards->model()->index(1, 0));
    // The card's Approve sits at its bottom left, 16 in from the card's edge.
    QPoint approveOnCard = rect.bottomLeft() + QPoint(24 + 16 + 10, -16 - 16 - 18);
    QTest::mouseClick(cards->viewport(), Qt::LeftButton, {}, approveOnCard);
    ASSERT_TRUE(model->state().sending.contains("e3")) << "the click missed the card's Approve";
    EXPECT_TRUE(section->list()->cardModel().cards()[1].sending);
    QTest::mouseClick(cards->viewport(), Qt::LeftButton, {}, approveOnCard);
    settle();
    EXPECT_EQ(posts("e3"), 1);
    EXPECT_EQ(navigation.state().selection, "e1") << "a card's button does not open the card";
}

// A card's buttons are controls: assistive technology reads each card as a list item holding
// Approve, Reject and its link as named buttons, disabled while the answer is on its way, and
// presses them; Tab goes from the current card to its buttons and on out of the list, Space
// presses the focused one, and after the answer the focus stays in the list on the next card.
TEST_F(InboxScreensTest, ACardsButtonsAreControlsOfTheKeyboardAndOfAssistiveTechnology) {
    auto linked = escalation("e3");
    linked.evidence = std::vector<std::string>{"https://github.com/o/r/pull/7"};
    load({escalation("e1"), escalation("e2"), linked});
    auto* cards = section->list()->cards();
    auto* list = QAccessible::queryAccessibleInterface(cards);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->role(), QAccessible::List);
    ASSERT_EQ(list->childCount(), 3);
    auto names = [](QAccessibleInterface* card) {
        QStringList found;
        for (int i = 0; card && i < card->childCount(); ++i)
            found << card->child(i)->text(QAccessible::Name);
        return found;
    };
    auto* first = list->child(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->role(), QAccessible::ListItem);
    EXPECT_EQ(first->text(QAccessible::Name), "needs a decision");
    EXPECT_EQ(names(first), (QStringList{"Approve", "Reject"}));
    EXPECT_EQ(names(list->child(2)), (QStringList{"Approve", "Reject", "Open PR"}));
    EXPECT_EQ(list->child(2), list->child(2)) << "one object per card";
    auto* reject = first->child(1);
    EXPECT_EQ(reject->role(), QAccessible::PushButton);
    EXPECT_TRUE(reject->state().focusable);
    EXPECT_FALSE(reject->state().disabled);

    // Pressed over assistive technology: one answer; the control is off while it is on its way.
    answersWith("e1", "reject");
    ASSERT_NE(reject->actionInterface(), nullptr);
    reject->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(model->state().sending.contains("e1"));
    EXPECT_TRUE(first->child(0)->state().disabled) << "Approve takes presses while the answer is on its way";
    settle();
    ASSERT_EQ(bodies("e1").size(), 1u);
    EXPECT_EQ(bodies("e1")[0], R"({"kind":"reject"})");
    EXPECT_EQ(listedIds(), (std::vector<std::string>{"e2", "e3"}));
    ASSERT_EQ(list->childCount(), 2);
    EXPECT_EQ(list->indexOfChild(list->child(1)), 1);

    // By the keyboard: Tab from the current card to its Approve and Reject, then out of the list.
    cards->setFocus(Qt::TabFocusReason);
    cards->setCurrentIndex(cards->model()->index(0, 0));
    QApplication::processEvents();
    EXPECT_FALSE(cards->focusedControl());
    QTest::keyClick(cards, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), cards);
    EXPECT_EQ(cards->focusedControl(), int(CardButton::approve));
    EXPECT_TRUE(list->child(0)->child(0)->state().focused);
    EXPECT_FALSE(list->child(0)->state().focused) << "the card while its button has the focus";
    QTest::keyClick(cards, Qt::Key_Tab);
    EXPECT_EQ(cards->focusedControl(), int(CardButton::reject));
    QTest::keyClick(cards, Qt::Key_Backtab);
    EXPECT_EQ(cards->focusedControl(), int(CardButton::approve));
    QTest::keyClick(cards, Qt::Key_Right);
    QTest::keyClick(cards, Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), cards) << "Tab past the last button leaves the list";
    EXPECT_FALSE(cards->focusedControl());

    cards->setFocus(Qt::TabFocusReason);
    QTest::keyClick(cards, Qt::Key_Tab);
    answersWith("e2", "approve");
    QTest::keyClick(cards, Qt::Key_Space);
    settle();
    ASSERT_EQ(bodies("e2").size(), 1u);
    EXPECT_EQ(bodies("e2")[0], R"({"kind":"approve"})");
    EXPECT_EQ(listedIds(), (std::vector<std::string>{"e3"}));
    EXPECT_EQ(QApplication::focusWidget(), cards) << "the focus left the list with the answered card";
    EXPECT_EQ(cards->currentIndex().row(), 0);
    EXPECT_TRUE(list->child(0)->state().focused);
}

// Ten minutes of reloads on the manual clock, the activity watch running, with the person deep in
// a list of 300 cards of several heights: each minute's load brings new cards above, takes some
// away, makes one above taller, and the card the person looked at stays where it was on screen,
// chosen and current; a minute that changes nothing but the ages lays nothing out and measures
// nothing again, and the ages it shows moved on. The clock (and its zone) is read once for all
// the cards of a render, not once for each.
TEST_F(InboxScreensTest, ThePlaceIsKeptOverTenMinutesOfReloads) {
    auto made = [](int number) {
        auto one = escalation("e" + std::to_string(number));
        one.verdict = "Change " + std::to_string(number) + ":";
        for (int word = 0; word < 6 * (number % 5); ++word)
            one.verdict += " a headline that wraps";
        one.createdAt = ISO8601::format(*parseTimestamp("2026-03-04T12:30:00Z") - std::chrono::minutes(2 * number));
        return one;
    };
    std::vector<Escalation> listed;
    for (int number = 0; number < 300; ++number)
        listed.push_back(made(number));
    auto* cards = section->list()->cards();
    auto measureAll = [&] {
        QElapsedTimer waited;
        waited.start();
        while (!cards->allMeasured() && waited.elapsed() < 20000)
            QApplication::processEvents();
        QApplication::processEvents();
        ASSERT_TRUE(cards->allMeasured());
    };
    load(listed);
    measureAll();
    WorkScope showing(queue, pool);
    model->watchActivity(showing);

    auto rowOf = [&](const std::string& id) { return section->list()->cardModel().row(id); };
    auto topOf = [&](const std::string& id) {
        auto row = rowOf(id);
        return row ? cards->visualRect(cards->model()->index(*row, 0)).top() : -1;
    };
    navigation.choose("e150");
    QApplication::processEvents();
    cards->scrollTo(cards->model()->index(*rowOf("e150"), 0), QAbstractItemView::PositionAtTop);
    cards->verticalScrollBar()->setValue(cards->verticalScrollBar()->value() - 120);
    cards->setCurrentIndex(cards->model()->index(*rowOf("e150"), 0));
    QApplication::processEvents();
    const int top = topOf("e150");
    ASSERT_EQ(top, 120);

    auto* delegate = dynamic_cast<RowDelegate*>(cards->itemDelegate());
    ASSERT_NE(delegate, nullptr);
    int next = 300;
    for (int minute = 1; minute <= 10; ++minute) {
        SCOPED_TRACE("minute " + std::to_string(minute));
        if (minute % 3 == 1) {
            // New ones above, one taken away above, one above grown taller.
            for (int more = 0; more < minute; ++more)
                listed.insert(listed.begin(), made(next++));
            listed.erase(listed.begin() + 5 * minute);
            listed[20].verdict += " and a longer headline than it had, over lines and lines and lines of the card";
        } else if (minute % 3 == 2) {
            // The one just above goes, and one below.
            auto at = std::find_if(listed.begin(), listed.end(), [](const Escalation& e) { return e.id == "e150"; });
            listed.erase(at - 1);
            listed.erase(at + 3);
        }
        auto ageOfNewest = [&] { return section->list()->cardModel().cards().at(*rowOf("e0")).age; };
        auto ages = ageOfNewest();
        int changed = 0;
        auto counting = QObject::connect(cards->model(), &QAbstractItemModel::dataChanged, [&] { ++changed; });
        auto measured = delegate->measurements();
        clockReads = 0;
        queue.advance(std::chrono::seconds(20));
        queue.advance(std::chrono::seconds(20));
        queue.advance(std::chrono::seconds(20));
        load(listed);
        measureAll();
        QObject::disconnect(counting);
        EXPECT_LT(clockReads, 30) << "the clock was read for each card";
        EXPECT_EQ(topOf("e150"), top) << "the card moved on screen";
        EXPECT_EQ(cards->currentIndex().data(cardIdRole).toString(), "e150");
        EXPECT_EQ(chosenCard(), "e150");
        EXPECT_EQ(navigation.state().selection, "e150");
        if (minute % 3 == 0) {
            EXPECT_EQ(changed, 0) << "a minute of ages only changed rows";
            EXPECT_EQ(delegate->measurements(), measured) << "a minute of ages only measured cards again";
            EXPECT_NE(ageOfNewest(), ages) << "the ages did not move on";
        }
    }
}

// Counts the paints of one window's widgets.
class PaintCount : public QObject {
public:
    explicit PaintCount(QWidget& window) : m_window(window) { QApplication::instance()->installEventFilter(this); }
    int take() { return std::exchange(m_paints, 0); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (event->type() == QEvent::Paint && widget && (widget == &m_window || m_window.isAncestorOf(widget)))
            ++m_paints;
        return false;
    }

private:
    QWidget& m_window;
    int m_paints = 0;
};

// While the inbox is shown, a reload that brings nothing new and the roles' activity moving on
// paint nothing: no card, tab, option or button of the detail is drawn again. A change of the
// shown escalation is painted.
TEST_F(InboxScreensTest, AReloadThatBringsNothingNewPaintsNothing) {
    auto shown = withOptions(escalation("e1"), {"Ship it", "Wait for review"});
    shown.evidence = std::vector<std::string>{"https://example.test/pull/7", "notes.md"};
    std::vector<Escalation> listed{shown, escalation("e2"), escalation("e3")};
    load(listed);
    ASSERT_EQ(shownId(), "e1");
    PaintCount paints(window);
    QApplication::processEvents();
    paints.take();
    auto asked = listed;
    asked[0].question = "Which of the two?";
    struct Step {
        const char* name;
        std::function<void()> run;
        bool paints;
    };
    const Step steps[] = {
        {"the same answer again", [&] { load(listed); }, false},
        {"the activity moved on",
         [&] {
             transport->answer("GET /v1/activity", 200, encode(Activity{{test::roleIn("running")}}));
             model->refreshActivity();
             settle();
         },
         false},
        {"the shown escalation asks another question", [&] { load(asked); }, true},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        step.run();
        QApplication::processEvents();
        QApplication::processEvents();
        EXPECT_EQ(paints.take() > 0, step.paints);
    }
}

// While another section is shown the inbox renders nothing, however often its model changes; it
// shows the inbox as it is then once it is shown again.
TEST_F(InboxScreensTest, AHiddenInboxRendersWhenItIsShownAgain) {
    load({escalation("e1"), escalation("e2")});
    section->hide();
    clockReads = 0;
    load({escalation("e3"), escalation("e1")});
    model->setFilter(InboxFilter::all);
    load({escalation("e4"), escalation("e3"), escalation("e1")});
    EXPECT_EQ(clockReads, 0) << "a hidden inbox rendered";
    EXPECT_EQ(listedIds(), (std::vector<std::string>{"e1", "e2"}));
    section->show();
    QApplication::processEvents();
    EXPECT_EQ(listedIds(), (std::vector<std::string>{"e4", "e3", "e1"}));
    EXPECT_EQ(shownId(), "e4");
}

// Shown again, the inbox is laid out for its first frame: a headline changed while it was hidden,
// now over more lines, is given the height of its lines before the event loop turns again.
TEST_F(InboxScreensTest, AnInboxShownAgainIsLaidOutForItsFirstFrame) {
    load({escalation("e1")});
    section->hide();
    auto longer = escalation("e1");
    longer.verdict = "The retry for declined card payments is ready, but it changes when customers are charged, "
                     "and the payment tests were run against the sandbox only, so a second look is wanted";
    load({longer});
    section->show();
    QLabel* headline = nullptr;
    for (auto* label : section->detail()->findChildren<QLabel*>())
        if (label->text() == QString::fromStdString(longer.verdict))
            headline = label;
    ASSERT_NE(headline, nullptr);
    ASSERT_TRUE(headline->wordWrap());
    EXPECT_GE(headline->height(), headline->heightForWidth(headline->width())) << "the first frame clips the headline";
}

TEST_F(InboxScreensTest, ANoteIsKeptWhenAnotherSendIsUnderWay) {
    load({escalation("e1")});
    answersWith("e1", "reject");
    // Another send for the same escalation is under way (a notification's Approve).
    model->answer("e1", test::answerOf("approve"));
    section->detail()->note()->setText("only on weekdays");
    // The bar is off meanwhile; the model refuses a second send as busy all the same.
    bool ended = false;
    Ended end;
    model->answer("e1", test::answerOf("reject", "only on weekdays"), [&](const Ended& result) {
        ended = true;
        end = result;
    });
    ASSERT_TRUE(ended);
    EXPECT_EQ(end, (Ended{false, std::nullopt})) << "nothing sent, nothing to say";
    EXPECT_EQ(section->detail()->note()->text(), "only on weekdays");
    settle();
    EXPECT_EQ(posts("e1"), 1);

    // Through the bar: a failed send keeps the note and shows why; a busy one keeps it quietly.
    load({escalation("e2")});
    transport->answer("POST /v1/escalations/e2/answer", 409, "{}");
    section->detail()->note()->setText("smaller please");
    bar(EscalationDetailView::editButton)->click();
    settle();
    EXPECT_EQ(section->detail()->note()->text(), "smaller please");
    EXPECT_TRUE(named<QLabel>(*section->detail(), "This was already answered differently."));
}

TEST_F(InboxScreensTest, TheAnswerSheetSendsOnReturnAndCancelsOnEscape) {
    load({withOptions(escalation("e1"), {"Ship", "Wait"})});
    answersWith("e1", "respond");
    // Respond with an empty note asks for the text.
    bar(EscalationDetailView::respondButton)->click();
    QApplication::processEvents();
    ASSERT_NE(sheets.dialog(), nullptr);
    auto* sheet = sheets.dialog()->findChild<AnswerSheet*>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheets.dialog()->accessibleName(), "Respond");
    EXPECT_GE(sheets.dialog()->height(), 240) << "the sheet is 240 high at least";
    auto* field = sheet->textField();
    EXPECT_FALSE(sheet->sendButton()->isEnabled()) << "nothing typed";
    QTest::keyClicks(field, "  ");
    QTest::keyClick(field, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_FALSE(sheet->sendButton()->isEnabled()) << "blanks and a line break only";
    QTest::keyClick(field, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(posts("e1"), 0) << "Return with Send disabled sends nothing";
    ASSERT_NE(sheets.dialog(), nullptr);

    // Escape cancels: nothing sent, the sheet gone, and the next one starts empty.
    QTest::keyClick(field, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(sheets.dialog(), nullptr);
    EXPECT_EQ(posts("e1"), 0);
    bar(EscalationDetailView::respondButton)->click();
    QApplication::processEvents();
    ASSERT_NE(sheets.dialog(), nullptr);
    sheet = sheets.dialog()->findChild<AnswerSheet*>();
    field = sheet->textField();
    EXPECT_TRUE(field->toPlainText().isEmpty());

    // Return sends the text as typed, once, and closes the sheet.
    QTest::keyClicks(field, " why");
    QTest::keyClick(field, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(field, "now?");
    QTest::keyClick(field, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(sheets.dialog(), nullptr);
    QTest::keyClick(field, Qt::Key_Return); // a second Return reaches nothing
    settle();
    EXPECT_EQ(posts("e1"), 1);
    ASSERT_EQ(bodies("e1").size(), 1u);
    EXPECT_EQ(bodies("e1")[0], R"({"kind":"respond","text":" why\nnow?"})");
}

// A held tool call: Approve says the option picked, "Don't send" sends a rejection, the
// arguments read as indented JSON, and the hint of what Approve lets through leaves once answered.
TEST_F(InboxScreensTest, AHeldCallsAnswerFollowsThePickedOption) {
    auto held = withOptions(escalation("e1"), {"Send it", "Don't send"});
    held.recommendation = "Send it";
    held.toolCall = ToolCallRequest{"c1", "Newsletter", "schedule_send", R"({"audience":"newsletter","sendAt":"Sat"})",
                                    "h"};
    load({held});
    navigation.choose("e1");
    settle();
    auto* approve = bar(EscalationDetailView::approveButton);
    EXPECT_EQ(approve->text(), "Send it");
    auto hintShown = [&] {
        for (auto* label : section->detail()->findChildren<QLabel*>())
            if (label->isVisibleTo(section->detail()) && label->text().contains("Approve lets the agent call"))
                return true;
        return false;
    };
    EXPECT_TRUE(hintShown());
    EXPECT_NE(named<QLabel>(*section->detail(), "{\n  \"audience\": \"newsletter\",\n  \"sendAt\": \"Sat\"\n}"),
              nullptr)
        << "the arguments as indented JSON";

    named<QAbstractButton>(*section->detail(), "Don't send")->click();
    EXPECT_EQ(approve->text(), "Don't send");
    EXPECT_EQ(approve->accessibleName(), "Don't send");
    auto answered = held;
    answered.status = EscalationStatus::answered;
    answered.answer = test::answerOf("reject", std::nullopt, 1);
    transport->answer("POST /v1/escalations/e1/answer", 200, encode(answered));
    approve->click();
    settle();
    ASSERT_EQ(bodies("e1").size(), 1u);
    EXPECT_EQ(bodies("e1")[0], R"({"kind":"reject","option":1})") << "a call not allowed is never approved";
    EXPECT_NE(named<QLabel>(*section->detail(), "Answered: Reject \u00b7 Don't send"), nullptr);
    EXPECT_FALSE(hintShown()) << "the hint left with the answer";
    EXPECT_EQ(InboxText::cardDescription(answered, "Analyst", "").find("Approve lets"), std::string::npos);
}

// The list keeps its width beside the detail while the section has room; beside the sidebar of a
// window at its least size (960x600) both give way, the list down to where its cards hold their
// buttons, and nothing of either sticks out: Reject wraps below, the source line is cut, and a
// long address in the question breaks where its line ends.
TEST_F(InboxScreensTest, TheSectionFitsBesideTheSidebarOfTheLeastWindow) {
    auto held = withOptions(escalation("e1"), {"Send it to every subscriber", "Don't send"});
    held.recommendation = "Send it to every subscriber";
    held.role = "content_and_seo";
    held.verdict = "The newsletter could tell the rest of the customers about the delivery dates.";
    held.question = "May it go out? The draft is at "
                    "https://docs.example.org/newsletters/2026/march/delivery-dates-for-the-spring-catalogue-draft-3";
    held.ifNoAnswer = "The newsletter waits for next week's send.";
    held.options[0].cost = "About 4,210 emails of the month's allowance";
    held.evidence = std::vector<std::string>{"https://github.com/harbor/shop/pull/1042", "https://newsletter.example.org/"};
    held.toolCall = ToolCallRequest{"c1", "Newsletter", "schedule_send",
                                    R"({"audience":"https://lists.example.org/audiences/every-subscriber-of-the-shop"})",
                                    "h"};
    load({held, escalation("e2")});
    navigation.choose("e1");
    settle();
    EXPECT_EQ(section->list()->width(), InboxListView::columnWidth) << "room for both at 1039";

    test::expectFitsTheLeastPage(window, [&] { settle(); });
    EXPECT_LT(section->list()->width(), InboxListView::columnWidth);
    EXPECT_GE(section->list()->cards()->viewport()->width(),
              static_cast<EscalationCardDelegate*>(section->list()->cards()->itemDelegate())->leastListWidth());
    auto* reject = bar(EscalationDetailView::rejectButton);
    EXPECT_GT(reject->y(), bar(EscalationDetailView::approveButton)->y()) << "Reject wraps below the others";
    EXPECT_EQ(reject->geometry().right(), reject->parentWidget()->width() - 40 - 1) << "still at the row's end";
}

TEST_F(InboxScreensTest, OnlyLinksTheRuleAllowsOpen) {
    auto shown = escalation("e1");
    shown.evidence = std::vector<std::string>{"https://github.com/o/r/pull/12", "file:///etc/passwd",
                                              "x-tessaront://run?cmd=rm", "notes: 3 of 4 failed",
                                              "https://github.com:pw@evil.example/o/r/pull/13"};
    load({shown});
    auto* pr = named<QAbstractButton>(*section->detail(), "PR #12");
    ASSERT_NE(pr, nullptr);
    pr->click();
    EXPECT_EQ(page.opened(), std::vector<std::string>{"https://github.com/o/r/pull/12"});
    for (const char* plain : {"file:///etc/passwd", "x-tessaront://run?cmd=rm", "notes: 3 of 4 failed",
                              "https://github.com:pw@evil.example/o/r/pull/13"}) {
        SCOPED_TRACE(plain);
        EXPECT_EQ(named<QAbstractButton>(*section->detail(), plain), nullptr) << "shown as a button";
        EXPECT_NE(named<QLabel>(*section->detail(), plain), nullptr) << "not shown as plain text";
    }
    EXPECT_EQ(named<QAbstractButton>(*section->detail(), "PR #13"), nullptr) << "user information opens";
}

}
}
