// The tray popup's widget on the offscreen platform over its model: 360 wide and inside the
// screen wherever the anchor is; a showing reloads the inbox, a close calls it off; it closes
// when the focus it had leaves it, and on Escape; cards kept by
// escalation id (an answered card goes and the next one moves up as the same widget); one press
// of Approve sends one answer and the buttons are off while it is on its way; a failed answer's
// words show until the close; the settings menu offers "Settings…" only when signed in and Quit
// takes the application's quit path.
#include "TessarontKit/computers/ComputersModel.h"
#include "TessarontKit/inbox/InboxModel.h"
#include "TessarontScreens/controls/TessarontButton.h"
#include "TessarontScreens/tray/TrayPopup.h"
#include "TessarontKit/mainview/Navigation.h"
#include "TessarontKit/tray/TrayPopupModel.h"
#include "contracts/JobResultRecords.h"
#include "contracts/RecordCoding.h"
#include "tests/support/InboxSamples.h"
#include "tests/support/OffscreenApplication.h"
#include "tests/support/ScreenHarness.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>

namespace tessaront {
namespace {

using test::escalation;

// Built with the program's own encoder, so the answer keeps the shape the client reads.
std::string listOf(std::vector<Escalation> escalations) { return encode(ListEscalationsResponse{std::move(escalations)}); }

// Builds the popup over real models, with only the server's answers, the clock and the quit
// function supplied by the test.
class TrayPopupTest : public ::testing::Test, protected test::ScreenHarness, protected test::ApiHarness {
protected:
    // Answers the four routes these tests load from. Calling it again replaces the answers for
    // later loads, so a test can change what the next reload finds.
    void answerLoads(std::vector<Escalation> escalations) {
        transport->answer("GET /v1/escalations", 200, listOf(std::move(escalations)));
        transport->answer("GET /v1/projects", 200, R"({"projects":[]})");
        transport->answer("GET /v1/activity", 200, R"({"roles":[]})");
        transport->answer("GET /v1/runners", 200, R"({"runners":[]})");
    }
    // The cards shown, by accessible name, in order from the top.
    std::vector<QWidget*> cards() {
        // Hidden widgets are left out, so a card that has gone is not counted even if it has not
        // been deleted yet.
        std::vector<QWidget*> found;
        for (auto* widget : popup.findChildren<QWidget*>())
            if (widget->isVisible() && widget->accessibleName().contains(": needs a decision"))
                found.push_back(widget);
        // findChildren() follows the order of the widget tree, not the place on screen. y() is
        // relative to the parent, so this relies on the cards sharing one.
        std::sort(found.begin(), found.end(), [](QWidget* a, QWidget* b) { return a->y() < b->y(); });
        return found;
    }
    // Gives all matches, so a test can insist on exactly one. Code that takes front() relies on
    // the card having such a button.
    std::vector<TessarontButton*> buttons(QWidget* card, const QString& name) {
        std::vector<TessarontButton*> found;
        for (auto* button : card->findChildren<TessarontButton*>())
            if (button->accessibleName() == name)
                found.push_back(button);
        return found;
    }
    bool showsText(const QString& text) {
        auto labels = popup.findChildren<QLabel*>();
        return std::any_of(labels.begin(), labels.end(), [&](QLabel* label) { return label->isVisible() && label->text() == text; });
    }
    // Null when no entry has exactly this text. The popup's menu must exist already, as it is used
    // without a check.
    QAction* menuItem(const QString& text) {
        for (auto* action : popup.findChild<QMenu*>()->actions())
            if (action->text() == text)
                return action;
        return nullptr;
    }

    // First, because the popup below is a widget and needs the application. The models follow,
    // then the popup model that uses them, then the popup itself, and they go in reverse.
    QApplication& app = test::offscreenApplication();
    std::shared_ptr<ComputersModel> runners = ComputersModel::create(ComputerRepository(api()), {queue, pool}, [] {});
    std::shared_ptr<InboxModel> inbox = InboxModel::create(InboxRepository(api()), {queue, pool}, [] {});
    Observable<std::optional<SignedInUser>> user{SignedInUser{"u1", std::nullopt, {}}};
    Navigation navigation;
    // Counts calls of the quit function handed to the model, so choosing Quit does not end the
    // test program.
    int quits = 0;
    std::shared_ptr<TrayPopupModel> model = TrayPopupModel::create(
        {{queue, pool}, user, inbox, runners, navigation,
         WallClock::stopped(*parseTimestamp("2026-03-04T12:10:00Z"), *date::locate_zone("UTC")), [this] { ++quits; }});
    TrayPopup popup{model, TrayPopup::Form::window};
};

TEST_F(TrayPopupTest, StaysInsideTheScreenAt360WideAndEachShowingReloads) {
    answerLoads({escalation("e1")});
    auto area = QApplication::primaryScreen()->availableGeometry();
    // The first icon covers right - 27 to right - 6, near enough to the edge that a popup 360 wide
    // must move left. The second ends exactly on the bottom row, as bottom - 21 plus 21 is bottom,
    // so the popup has to open above it. The third is a single point in the middle.
    struct Case {
        const char* name;
        QRect anchor;
    } cases[] = {
        {"an icon at the top right", QRect(area.right() - 27, area.top(), 22, 22)},
        {"an icon at the bottom left", QRect(area.left() + 2, area.bottom() - 21, 22, 22)},
        {"the pointer where the tray tells no place", QRect(area.center(), QSize(1, 1))},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        // Requests add up over the cases, so each showing is measured as a difference of one.
        auto before = count("GET /v1/escalations");
        popup.popUpAt(each.anchor);
        settle();
        EXPECT_TRUE(popup.isVisible());
        EXPECT_EQ(popup.width(), TrayPopup::popupWidth);
        EXPECT_TRUE(area.contains(popup.frameGeometry())) << popup.frameGeometry().x() << "," << popup.frameGeometry().y();
        // Beside the icon, never over it.
        EXPECT_FALSE(popup.frameGeometry().intersects(each.anchor));
        EXPECT_EQ(count("GET /v1/escalations"), before + 1);
        EXPECT_EQ(cards().size(), 1u);
        popup.close();
        settle();
        EXPECT_FALSE(model->showing());
    }
}

TEST_F(TrayPopupTest, ClosesWhenTheFocusLeavesItAndOnEscape) {
    answerLoads({escalation("e1")});
    QWidget elsewhere;
    elsewhere.show();
    popup.popUpAt({200, 10, 22, 22});
    settle();
    EXPECT_TRUE(popup.isVisible());
    // The popup has to be active once before it can lose the focus. Until then it stays open
    // although it is not the active window, as the check above shows.
    QApplication::setActiveWindow(&popup);
    settle();
    QApplication::setActiveWindow(&elsewhere);
    settle();
    EXPECT_FALSE(popup.isVisible());
    EXPECT_FALSE(model->showing());

    // A second showing, because the loss of focus has already closed the first.
    popup.popUpAt({200, 10, 22, 22});
    QApplication::setActiveWindow(&popup);
    settle();
    QTest::keyClick(&popup, Qt::Key_Escape);
    EXPECT_FALSE(popup.isVisible());
}

TEST_F(TrayPopupTest, OnePressSendsOneAnswerAndTheNextCardMovesUpAsTheSameWidget) {
    answerLoads({escalation("e1"), escalation("e2"), escalation("e3"), escalation("e4")});
    popup.popUpAt({200, 10, 22, 22});
    settle();
    auto shown = cards();
    // Four escalations wait but only three cards fit. The fourth is needed later, to fill the
    // place that the answered one leaves.
    ASSERT_EQ(shown.size(), 3u);
    // A QPointer turns null when its widget is deleted, so the check after the answer tells a card
    // that was kept from one that was built anew.
    QPointer<QWidget> second = shown[1];
    auto answered = escalation("e1", "answered");
    transport->answer("POST /v1/escalations/e1/answer", 200, encode(answered));
    // Set before the press, since the reload after the answer must already find "e1" answered.
    answerLoads({answered, escalation("e2"), escalation("e3"), escalation("e4")});

    auto approve = buttons(shown[0], "Approve");
    ASSERT_EQ(approve.size(), 1u);
    // Nothing is settled between the press and the checks, so the answer is still on its way. Only
    // the buttons of that card are off; the next card can be answered meanwhile.
    QTest::mouseClick(approve[0], Qt::LeftButton);
    // On its way: every button of that card is off, so a second press sends nothing.
    for (const char* name : {"Approve", "Reject", "Open"})
        EXPECT_FALSE(buttons(shown[0], name).front()->isEnabled()) << name;
    EXPECT_TRUE(buttons(shown[1], "Approve").front()->isEnabled());
    QTest::mouseClick(approve[0], Qt::LeftButton);
    settle();
    EXPECT_EQ(count("POST /v1/escalations/e1/answer"), 1);
    auto after = cards();
    ASSERT_EQ(after.size(), 3u);
    // Checked before data() is compared, because a deleted widget would give null here.
    ASSERT_TRUE(second);
    EXPECT_EQ(after[0], second.data());
    EXPECT_TRUE(after[2]->accessibleName().startsWith("Reviewer"));
}

TEST_F(TrayPopupTest, AFailedAnswerShowsItsWordsUntilTheClose) {
    answerLoads({escalation("e1")});
    popup.popUpAt({200, 10, 22, 22});
    settle();
    transport->answer("POST /v1/escalations/e1/answer", 503, "{}");
    QTest::mouseClick(buttons(cards().front(), "Reject").front(), Qt::LeftButton);
    settle();
    EXPECT_TRUE(showsText("Tessaront is not answering. Try again."));
    // After a failure the same card is still there and its button works again, so the person can
    // retry.
    EXPECT_TRUE(buttons(cards().front(), "Reject").front()->isEnabled());
    // The close clears the message. The next showing loads the inbox again and must start without
    // the old words.
    popup.close();
    settle();
    popup.popUpAt({200, 10, 22, 22});
    settle();
    EXPECT_FALSE(showsText("Tessaront is not answering. Try again."));
}

TEST_F(TrayPopupTest, TheSettingsMenuOffersSettingsWhenSignedInAndQuitAlways) {
    answerLoads({});
    popup.popUpAt({200, 10, 22, 22});
    settle();
    // Its button does what assistive technology asks of it: the menu opens.
    auto* access = QAccessible::queryAccessibleInterface(popup.findChild<QToolButton*>());
    ASSERT_TRUE(access && access->actionInterface());
    auto actions = access->actionInterface()->actionNames();
    ASSERT_FALSE(actions.isEmpty());
    // The first action the button offers must open the menu, just as a click would.
    access->actionInterface()->doAction(actions.front());
    settle();
    EXPECT_TRUE(popup.findChild<QMenu*>()->isVisible());
    popup.findChild<QMenu*>()->close();
    settle();
    ASSERT_TRUE(menuItem("Settings…"));
    EXPECT_TRUE(menuItem("Settings…")->isEnabled());
    menuItem("Settings…")->trigger();
    settle();
    EXPECT_EQ(navigation.state().section, SidebarSection::settings);
    // Choosing the entry both selects the settings section and asks once for the main window, and
    // the popup closes itself.
    EXPECT_EQ(navigation.state().showRequests, 1u);
    EXPECT_FALSE(popup.isVisible());

    // Signed out while the popup is closed. The next showing must put the sign-in line in place of
    // the cards and switch "Settings…" off, while Quit still works.
    user.set(std::nullopt);
    popup.popUpAt({200, 10, 22, 22});
    settle();
    EXPECT_TRUE(showsText("Sign in to see what needs you"));
    EXPECT_FALSE(menuItem("Settings…")->isEnabled());
    EXPECT_TRUE(cards().empty());
    menuItem("Quit Tessaront")->trigger();
    EXPECT_EQ(quits, 1);
}

}
}
