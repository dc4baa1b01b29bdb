// The connection views over fixture projects: which connection the detail shows and how a row
// sets it, the detail disabled while busy with the list still live, a mode menu choice giving
// one action with its mode, "Follow the group" only for a tool with its own mode, "Confirm all"
// with the group's waiting tools, the runner card's "Allow" held until the whole command was on
// screen, and the sheets' Return and Escape through the sheet host.
#include "TessarontKit/connections/RunnerCard.h"
#include "TessarontScreens/connections/ConnectionSheets.h"
#include "TessarontScreens/connections/ChoicePanel.h"
#include "TessarontScreens/connections/ConnectionsTab.h"
#include "TessarontScreens/connections/ConnectorDetail.h"
#include "TessarontScreens/connections/GroupCard.h"
#include "TessarontScreens/connections/ModeMenu.h"
#include "TessarontScreens/connections/RunnerCardView.h"
#include "TessarontScreens/connections/ToolRows.h"
#include "TessarontScreens/controls/CardListView.h"
#include "TessarontScreens/controls/FormField.h"
#include "TessarontScreens/controls/SheetHost.h"
#include "TessarontScreens/controls/TessarontButton.h"
#include "tests/TessarontKit/connections/ConnectionSamples.h"
#include "tests/TessarontKit/connections/FakeConnectorKeys.h"
#include "tests/support/OffscreenApplication.h"
#include "tests/support/ScreenHarness.h"
#include "tests/support/WidgetChecks.h"

#include <QAccessible>
#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QToolTip>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace tessaront {
namespace {

using test::connector;
using test::tool;

// Records what the views ask for as plain text, in the order asked, so a test can compare a whole
// sequence at once. The closures made by actions() hold this object's address, so it has to stay
// where it is and outlive the views that got them.
struct Calls {
    std::vector<std::string> log;
    // The log line of confirmAll names just the connection, so the names of the tools handed over
    // are kept here, one list per call and in the order given.
    std::vector<std::vector<std::string>> confirmed;
    // Each call builds new closures over the same log. The fixture uses that twice, for the tab
    // and for the runner card's refresh, so a refresh asked for by the card appears among the
    // tab's own entries.
    ConnectionActions actions() {
        ConnectionActions made;
        made.refresh = [this](const Connector& c) { log.push_back("refresh " + c.id); };
        made.remove = [this](const Connector& c) { log.push_back("remove " + c.id); };
        made.edit = [this](const Connector& c) { log.push_back("edit " + c.id); };
        made.groupMode = [this](const Connector& c, const ToolGroup& g, const ToolMode& m) {
            log.push_back("group " + c.id + " " + g.rawValue() + " " + m.rawValue());
        };
        // An empty mode means the tool gives up its own mode, and it is logged as "follow".
        // Choosing that entry for r1 gives "tool c1 r1 follow", while a set mode is logged by its
        // raw value, as in "tool c1 w1 needs_approval".
        made.toolMode = [this](const Connector& c, const ConnectorToolPolicy& t, const std::optional<ToolMode>& m) {
            log.push_back("tool " + c.id + " " + t.name + " " + (m ? m->rawValue() : "follow"));
        };
        made.confirm = [this](const Connector& c, const ConnectorToolPolicy& t) { log.push_back("confirm " + c.id + " " + t.name); };
        made.confirmAll = [this](const Connector& c, const std::vector<ConnectorToolPolicy>& tools) {
            std::vector<std::string> names;
            for (const auto& each : tools)
                names.push_back(each.name);
            confirmed.push_back(names);
            log.push_back("confirmAll " + c.id);
        };
        return made;
    }
};

// One read-only tool and four write tools, of which w1 and w4 are new and w2 is changed, so three
// wait for a confirmation and w3 does not. Tests reach the tools by position (index 1 is w1, the
// last is w4), so changing the order here changes what they test.
Connector ready() {
    auto made = connector("c1", ConnectorKind::mcp, "https://a/mcp", ConnectorStatus::ready,
                          {tool("r1", ToolGroup::readOnly), tool("w1", ToolGroup::write, ToolState::new_),
                           tool("w2", ToolGroup::write, ToolState::changed), tool("w3", ToolGroup::write),
                           tool("w4", ToolGroup::write, ToolState::new_)});
    // The tool's own mode and the mode in effect are separate fields and are set separately here.
    // The first brings "Follow the group" into r1's menu, the second is what the row shows. w3
    // below gets an effective mode without one of its own.
    made.tools[0].mode = ToolMode::blocked;
    made.tools[0].effectiveMode = ToolMode::blocked;
    made.tools[3].risk = ConnectorToolPolicyRisk::deletion;
    made.tools[3].effectiveMode = ToolMode::alwaysAllow;
    return made;
}

// The order of the members matters: C++ builds them from top to bottom and destroys them in
// reverse. The application comes before the first widget, and the keys and the call log come
// before the window, whose destruction deletes the tab that refers to them. The work queue and
// pool come from the harness base, which is built before all members.
class ConnectionScreensTest : public ::testing::Test, protected test::ScreenHarness {
protected:
    ConnectionScreensTest() {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(tab);
        window.resize(1100, 900);
        window.show();
        // Qt gives keyboard focus to widgets of the active window, so without this the tests that
        // press keys or look at focus would depend on the platform activating the window by
        // itself.
        QApplication::setActiveWindow(&window);
        QApplication::processEvents();
    }
    // A test may end with its sheet still up, as the edit sheet's does, since its Cancel just
    // counts. The sheet is dismissed and pending events are delivered here, while the window and
    // the sheet host still exist.
    ~ConnectionScreensTest() override {
        sheets.dismiss();
        QApplication::processEvents();
    }
    // Triggers the first action with exactly this text, without the menu having to be on screen. A
    // missing entry fails the test but does not stop it, so later expectations still run and may
    // fail as well.
    void choose(QMenu* menu, const QString& entry) {
        for (auto* action : menu->actions())
            if (action->text() == entry) {
                action->trigger();
                return;
            }
        ADD_FAILURE() << "no entry " << entry.toStdString();
    }
    // Separators become "-", so a comparison also covers where the menu is divided, not just which
    // entries it has.
    QStringList entries(QMenu* menu) {
        QStringList out;
        for (auto* action : menu->actions())
            out << (action->isSeparator() ? QStringLiteral("-") : action->text());
        return out;
    }

    QApplication& app = test::offscreenApplication();
    test::FakeConnectorKeys keys;
    Calls calls;
    // The tab's choice callback just appends here and never calls setSelected. That lets a test
    // see the click reported while the shown connection stays the same, until the test sets the
    // selection itself.
    std::vector<std::string> selections;
    QWidget window;
    SheetHost sheets{window};
    // Created without a parent; the constructor's layout makes it a child of the window, which
    // then deletes it. The same fake is passed twice at the end, as the store of keys and as the
    // one that signs in.
    ConnectionsTab* tab = new ConnectionsTab(
        calls.actions(), [this](const std::string& id) { selections.push_back(id); },
        {[this](const Connector& connector, ConnectorKeys* keys, ConnectorSignIn* signer) {
             // Runs when the tab needs a card for a connection, with the harness's queue and pool,
             // so a card's work advances when a test calls settle().
             return RunnerCardModel::make({queue, pool}, connector, keys, signer, calls.actions().refresh);
         },
         &keys, &keys});
};

TEST_F(ConnectionScreensTest, TheShownConnectionAndTheList) {
    tab->setProject(test::projectWith("p", {}));
    EXPECT_FALSE(tab->shownId());
    EXPECT_FALSE(test::named<QAbstractButton>(window, "Edit"));

    auto second = connector("c2", ConnectorKind::rest, "https://b", ConnectorStatus::pending);
    // The sample connections are called "Billing" unless renamed. The rows are looked up by name
    // below, so the second needs a name of its own to be told apart.
    second.name = "Second";
    tab->setProject(test::projectWith("p", {ready(), second}));
    // No connection has this id. The tab then falls back to the first one listed instead of
    // showing nothing, so c1 is expected next.
    tab->setSelected("gone");
    QApplication::processEvents();
    EXPECT_EQ(tab->shownId(), "c1");
    auto* first = test::named<ChoicePanel>(window, "Billing");
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isChecked());

    auto* row = test::named<ChoicePanel>(window, "Second");
    ASSERT_TRUE(row);
    QTest::mouseClick(row, Qt::LeftButton);
    EXPECT_EQ(selections, std::vector<std::string>{"c2"});
    EXPECT_EQ(tab->shownId(), "c1") << "the tab does not write the choice itself";
    tab->setSelected("c2");
    QApplication::processEvents();
    EXPECT_EQ(tab->shownId(), "c2");
    EXPECT_TRUE(row->isChecked());
    EXPECT_TRUE(tab->detail()->runnerCard()) << "a pending connection shows the runner card";

    tab->setBusy(true);
    EXPECT_FALSE(tab->detail()->isEnabled());
    QTest::mouseClick(first, Qt::LeftButton);
    EXPECT_EQ(selections.back(), "c1") << "the list stays live while busy";

    // click() does nothing on a disabled button, so the busy state must end before the three
    // buttons are pressed. The entries name c2 although the first row was clicked last: that click
    // was recorded but never set as the selection.
    tab->setBusy(false);
    test::named<QAbstractButton>(window, "Remove")->click();
    test::named<QAbstractButton>(window, "Edit")->click();
    test::named<QAbstractButton>(window, "Refresh tools")->click();
    EXPECT_EQ(calls.log, (std::vector<std::string>{"remove c2", "edit c2", "refresh c2"}));
}

TEST_F(ConnectionScreensTest, ModeMenusGroupsAndConfirming) {
    tab->setProject(test::projectWith("p", {ready()}));
    QApplication::processEvents();
    auto* readOnly = tab->detail()->group(ToolGroup::readOnly);
    auto* write = tab->detail()->group(ToolGroup::write);
    // row() gives an empty optional for a tool that is not in the group. Later lines dereference
    // it, so the test stops here if the rows are missing.
    ASSERT_TRUE(readOnly->row("r1") && write->row("w4"));
    EXPECT_FALSE(write->row("r1"));

    EXPECT_EQ(entries(readOnly->openModeMenu("r1")),
              (QStringList{"Always allowed", "Needs approval", "Blocked", "-", "Follow the group"}));
    EXPECT_EQ(entries(write->openModeMenu("w1")), (QStringList{"Always allowed", "Needs approval", "Blocked"}));
    EXPECT_EQ(entries(write->modeMenu()->menu()), (QStringList{"Always allowed", "Needs approval", "Blocked"}));
    // Reads the row as assistive technology would, through the model's accessible description. In
    // it a badge comes first and the mode last, hence the checks on its start for w3 and its end
    // for r1.
    auto described = [](GroupCard* group, const std::string& name) {
        return group->tools()->model()->index(*group->row(name), 0).data(Qt::AccessibleDescriptionRole).toString();
    };
    EXPECT_TRUE(described(readOnly, "r1").endsWith("Blocked")) << "the face shows the effective mode";

    choose(write->openModeMenu("w1"), "Needs approval");
    choose(readOnly->openModeMenu("r1"), "Follow the group");
    choose(write->modeMenu()->menu(), "Blocked");
    EXPECT_EQ(calls.log, (std::vector<std::string>{"tool c1 w1 needs_approval", "tool c1 r1 follow",
                                                   "group c1 write blocked"}));

    // r1 is the group's one tool and does not wait, so the button is hidden. The write group
    // counts w1, w2 and w4, which makes "Confirm all 3".
    EXPECT_FALSE(readOnly->confirmAllButton()->isVisible());
    ASSERT_TRUE(write->confirmAllButton()->isVisible());
    EXPECT_EQ(write->confirmAllButton()->text(), "Confirm all 3");
    write->confirmAllButton()->click();
    // The waiting tools are handed over in the connection's order, and w3 is left out because it
    // does not wait.
    EXPECT_EQ(calls.confirmed, (std::vector<std::vector<std::string>>{{"w1", "w2", "w4"}}));

    // A waiting tool's badge is a control that confirms it; "Risk check" only reads.
    auto controls = [&](const std::string& name) {
        QStringList found;
        for (const auto& [rect, control] : write->tools()->controlsOf(*write->row(name)))
            found << control.name;
        return found;
    };
    // The controls come in the order they are reached, the confirm badge before the mode menu. A
    // tool that does not wait has the mode menu alone, as w3 shows below.
    EXPECT_EQ(controls("w2"), (QStringList{"Changed · confirm w2", "w2 mode"}));
    write->tools()->pressControl(*write->row("w2"), int(ToolControl::confirm));
    EXPECT_EQ(calls.log.back(), "confirm c1 w2");
    EXPECT_EQ(controls("w3"), (QStringList{"w3 mode"})) << "Risk check is a label";
    EXPECT_TRUE(described(write, "w3").startsWith("Risk check")) << described(write, "w3").toStdString();

    // A new answer updates the rows in place.
    QPersistentModelIndex kept = write->tools()->model()->index(*write->row("w1"), 0);
    // Confirming w1 and dropping the last tool, w4, leaves w2 as the one tool still waiting, so
    // the button must go from 3 to 1.
    auto changed = ready();
    changed.tools[1].state = ToolState::confirmed;
    changed.tools.pop_back();
    tab->setProject(test::projectWith("p", {changed}));
    QApplication::processEvents();
    // A persistent index follows its row through inserts and removals, but becomes invalid when
    // that row is removed or the model is reset. It still being valid shows that w1's row was
    // updated rather than built anew.
    ASSERT_TRUE(kept.isValid()) << "the row of a tool still listed was dropped";
    EXPECT_EQ(kept.row(), *write->row("w1"));
    EXPECT_FALSE(write->row("w4"));
    EXPECT_EQ(write->confirmAllButton()->text(), "Confirm all 1");
    EXPECT_EQ(controls("w1"), (QStringList{"w1 mode"})) << "a confirmed tool still shows its confirm badge";
}

// A new answer while the card is on screen keeps the rows of tools that stay (the list merges
// by name, it never starts afresh), places a new tool's row in its place and takes a gone tool's
// away; a name given twice is listed once.
TEST_F(ConnectionScreensTest, AnAnswerOnScreenKeepsRowsShownAndPlacesNewOnes) {
    tab->setProject(test::projectWith("p", {ready()}));
    QApplication::processEvents();
    auto* write = tab->detail()->group(ToolGroup::write);
    ASSERT_TRUE(write->isVisible());
    auto* rows = write->tools()->model();
    int resets = 0;
    // A reset would end every persistent index, and with them the current row and selection of a
    // view. Counting resets catches that even if the rows look right afterwards.
    QObject::connect(rows, &QAbstractItemModel::modelReset, [&] { ++resets; });
    std::vector<QPersistentModelIndex> kept;
    for (const char* name : {"w1", "w2", "w3"})
        kept.emplace_back(rows->index(*write->row(name), 0));

    auto changed = ready();
    changed.tools[1].state = ToolState::confirmed;
    // Position 3 lies between w2 and w3, giving r1, w1, w2, w5, w3, w4. Removing the last then
    // drops w4, so the write group should read w1, w2, w5, w3: one row added in the middle and one
    // taken from the end.
    changed.tools.insert(changed.tools.begin() + 3, tool("w5", ToolGroup::write));
    changed.tools.pop_back();
    tab->setProject(test::projectWith("p", {changed}));
    QApplication::processEvents();

    EXPECT_EQ(resets, 0);
    for (const auto& each : kept)
        EXPECT_TRUE(each.isValid()) << "a row of a tool that stays was dropped";
    ASSERT_TRUE(write->row("w5"));
    EXPECT_FALSE(write->row("w4"));
    std::vector<int> tops;
    for (const char* name : {"w1", "w2", "w5", "w3"})
        tops.push_back(write->tools()->rowRect(*write->row(name)).top());
    // Looks for a neighbouring pair whose first top is not above the second. Finding none means
    // the tops strictly increase, so two rows laid at the same height would fail too.
    EXPECT_EQ(std::adjacent_find(tops.begin(), tops.end(), std::greater_equal<>()), tops.end())
        << "laid out in the connection's order";
    EXPECT_GT(write->tools()->rowRect(*write->row("w5")).height(), 0);

    // Two answers arrive with no events handled between them, the first naming w5 twice and the
    // second once. The group must end with four rows, w1, w2, w5 and w3, with no extra w5 left
    // over from the first.
    auto twice = changed;
    twice.tools.push_back(tool("w5", ToolGroup::write));
    tab->setProject(test::projectWith("p", {twice}));
    tab->setProject(test::projectWith("p", {changed}));
    QApplication::processEvents();
    EXPECT_EQ(rows->rowCount(), 4);
}

// The tool rows are controls of the keyboard and of assistive technology: each row reads as a
// list item named by its tool, holding its confirm badge while the tool waits and its mode menu as
// named buttons that press; Up and Down go along the tools, Tab to the current one's controls,
// Space presses the focused one (the badge confirms, the mode menu opens). A connection of a
// thousand tools makes no widget for any of them.
TEST_F(ConnectionScreensTest, ToolRowsAreControlsOfTheKeyboardAndOfAssistiveTechnology) {
    tab->setProject(test::projectWith("p", {ready()}));
    QApplication::processEvents();
    auto* write = tab->detail()->group(ToolGroup::write);
    // The rows have no widgets of their own, so the list's accessible interface has to supply them
    // as children: four rows, each with its painted controls as children in turn.
    auto* list = QAccessible::queryAccessibleInterface(write->tools());
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->childCount(), 4);
    auto* w1 = list->child(0);
    EXPECT_EQ(w1->role(), QAccessible::ListItem);
    EXPECT_EQ(w1->text(QAccessible::Name), "w1");
    ASSERT_EQ(w1->childCount(), 2);
    EXPECT_EQ(w1->child(0)->text(QAccessible::Name), "New · confirm w1");
    EXPECT_EQ(w1->child(1)->text(QAccessible::Name), "w1 mode");
    EXPECT_TRUE(w1->child(1)->state().hasPopup);
    w1->child(0)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(calls.log.back(), "confirm c1 w1");
    w1->child(1)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // The press has returned and the menu is still up, so the list must open it without waiting
    // for a choice. A menu run in a blocking way would hold the test on the line above.
    auto* opened = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(opened, nullptr) << "the mode menu did not open";
    choose(opened, "Blocked");
    // Triggering an action from code does not close its menu. Left open, the popup would take the
    // key presses that follow.
    opened->close();
    EXPECT_EQ(calls.log.back(), "tool c1 w1 blocked");

    auto* tools = write->tools();
    tools->setFocus(Qt::TabFocusReason);
    // Starting from a known row makes the count exact: one Down goes from w1 to w2. Tab then stays
    // in the list and steps through w2's controls, first the badge, then the mode menu.
    tools->setCurrentIndex(tools->model()->index(0, 0));
    QTest::keyClick(tools, Qt::Key_Down);
    EXPECT_EQ(tools->currentIndex().row(), 1);
    QTest::keyClick(tools, Qt::Key_Tab);
    EXPECT_EQ(tools->focusedControl(), int(ToolControl::confirm));
    QTest::keyClick(tools, Qt::Key_Space);
    EXPECT_EQ(calls.log.back(), "confirm c1 w2");
    QTest::keyClick(tools, Qt::Key_Tab);
    EXPECT_EQ(tools->focusedControl(), int(ToolControl::mode));
    QTest::keyClick(tools, Qt::Key_Space);
    opened = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(opened, nullptr) << "Space on the mode menu did not open it";
    opened->close();

    // The pointer resting on the confirm badge tells what a press does; elsewhere on the row its
    // tooltip is the row's own.
    auto restOn = [&](QPoint point) {
        // Sends the tooltip event straight to the viewport instead of waiting for the pointer to
        // rest. The point is given in the viewport's coordinates and again in the screen's, as the
        // event requires; the answer is the text on show, or nothing.
        QHelpEvent help(QEvent::ToolTip, point, tools->viewport()->mapToGlobal(point));
        QApplication::sendEvent(tools->viewport(), &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    auto controls = tools->controlsOf(1);
    ASSERT_EQ(controls.size(), 2u);
    EXPECT_EQ(restOn(controls[0].first.center()), "Confirm the tool as it is described now");
    QToolTip::hideText();
    auto second = tools->model()->index(1, 0);
    // Two pixels in from the row's top left corner is still inside the row but away from the badge
    // and the menu, so the row's own text is expected.
    EXPECT_EQ(restOn(tools->visualRect(second).topLeft() + QPoint(2, 2)), second.data(Qt::ToolTipRole).toString());
    EXPECT_TRUE(second.data(Qt::ToolTipRole).toString().startsWith(QStringLiteral("Changed · confirm")));
    QToolTip::hideText();

    // Busy: nothing in the list takes a press.
    tab->setBusy(true);
    auto before = calls.log.size();
    // Qt withholds mouse and key input from a disabled widget, but an accessible action is a
    // direct call and does not pass that barrier. The list has to refuse it itself, and the
    // unchanged log shows that it does.
    list->child(1)->child(0)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(list->child(1)->child(0)->state().disabled);
    EXPECT_EQ(calls.log.size(), before);
    tab->setBusy(false);

    std::vector<ConnectorToolPolicy> many;
    // Odd numbers go to the write group and even ones to the read-only group, so a thousand tools
    // give 500 rows in each.
    for (int i = 0; i < 1000; ++i)
        many.push_back(tool("t" + std::to_string(i), i % 2 ? ToolGroup::write : ToolGroup::readOnly));
    auto widgets = tab->findChildren<QWidget*>().size();
    tab->setProject(test::projectWith("p", {connector("c1", ConnectorKind::mcp, "https://a/mcp", ConnectorStatus::ready, many)}));
    QApplication::processEvents();
    EXPECT_EQ(write->tools()->model()->rowCount(), 500);
    EXPECT_LE(tab->findChildren<QWidget*>().size(), widgets + 4) << "a widget for each tool";
}

TEST_F(ConnectionScreensTest, AllowWaitsUntilTheWholeCommandWasShown) {
    std::string command = "npx -y @acme/server";
    // Enough flags to make the command longer than its box. Each ends in a line break, so the test
    // also covers how a break inside a command is shown.
    for (int i = 0; i < 150; ++i)
        command += " --flag-" + std::to_string(i) + "\n";
    auto starting = connector("c9", ConnectorKind::mcp, command, ConnectorStatus::pending);
    tab->setProject(test::projectWith("p", {starting}));
    settle();
    auto* card = tab->detail()->runnerCard();
    ASSERT_TRUE(card);
    auto* box = card->commandBox();
    ASSERT_TRUE(box->isVisible());
    EXPECT_TRUE(box->toPlainText().contains("--flag-0\\n --flag-1"));
    EXPECT_FALSE(box->toPlainText().contains('\n'));
    // The rest of the test means something only if part of the command is out of sight, so it
    // stops here when the box has nothing to scroll.
    ASSERT_GT(box->verticalScrollBar()->maximum(), 0);
    EXPECT_FALSE(card->allowButton()->isEnabled());
    card->allowButton()->click();
    settle();
    EXPECT_TRUE(keys.allowedCommands.empty());

    // Reaching the end of the scroll range is what enables the button; no other input is given
    // between the two checks.
    box->verticalScrollBar()->setValue(box->verticalScrollBar()->maximum());
    EXPECT_TRUE(card->allowButton()->isEnabled());
    card->allowButton()->click();
    settle();
    // What is allowed is the command itself, with its real line breaks, and not the text shown in
    // the box.
    EXPECT_EQ(keys.allowedCommands, std::vector<std::string>{command});
    EXPECT_EQ(card->allowButton()->text(), "Command allowed");
    EXPECT_FALSE(card->allowButton()->isEnabled());
    EXPECT_EQ(calls.log, std::vector<std::string>{"refresh c9"});

    // Save key needs both the key and the variable for a command.
    EXPECT_FALSE(card->saveButton()->isEnabled());
    QTest::keyClicks(card->keyField(), "sk-1");
    EXPECT_FALSE(card->saveButton()->isEnabled());
    auto* env = test::named<QLineEdit>(window, "Environment variable");
    ASSERT_TRUE(env);
    QTest::keyClicks(env, "PATH");
    EXPECT_FALSE(card->saveButton()->isEnabled()) << "a name that changes how a program starts is refused";
    // keyClicks adds to what is in the field, so without clearing it the name would become
    // "PATHACME_KEY".
    env->clear();
    QTest::keyClicks(env, "ACME_KEY");
    EXPECT_TRUE(card->saveButton()->isEnabled());
    card->saveButton()->click();
    settle();
    ASSERT_EQ(keys.saved.size(), 1u);
    EXPECT_EQ(keys.saved[0].second.env, "ACME_KEY");
    EXPECT_EQ(card->keyField()->text(), "");
    EXPECT_EQ(card->keyField()->placeholderText(), "A key is saved");

    // Another source is another card, which starts over.
    auto moved = starting;
    // The id stays c9 and just the source differs, so the card must depend on the source as well.
    // Permission given for one command must not show as given for another.
    moved.source = "npx -y @acme/other";
    tab->setProject(test::projectWith("p", {moved}));
    settle();
    EXPECT_NE(tab->detail()->runnerCard(), card);
}

// A key put in whole, as assistive technology does (no keystrokes), reaches the form and is saved.
TEST_F(ConnectionScreensTest, AKeyPutInWithoutTypingIsSaved) {
    auto failed = connector("c7", ConnectorKind::mcp, "https://a/mcp", ConnectorStatus::failed);
    tab->setProject(test::projectWith("p", {failed}));
    settle();
    auto* card = tab->detail()->runnerCard();
    ASSERT_TRUE(card);
    ASSERT_TRUE(card->keyField()->isVisible());
    EXPECT_FALSE(card->saveButton()->isEnabled());
    // setText sends textChanged but not textEdited, so the form must listen to the former; a form
    // listening for typing would stay empty and keep the save button disabled.
    card->keyField()->setText(QStringLiteral("sk-whole"));
    EXPECT_EQ(card->model()->state().form.key, "sk-whole");
    ASSERT_TRUE(card->saveButton()->isEnabled());
    card->saveButton()->click();
    settle();
    ASSERT_EQ(keys.saved.size(), 1u);
    EXPECT_EQ(keys.saved[0].second.key, "sk-whole");
    EXPECT_EQ(card->keyField()->text(), "") << "the saved key is cleared from the field";
}

// The card switches to this computer's rows when the runner starts, and keeps what it read.
TEST_F(ConnectionScreensTest, TheCardFollowsTheRunner) {
    Observable<bool> running{false};
    tab->followRunner(running, keys, &keys);
    auto waiting = connector("c5", ConnectorKind::mcp, "https://a/mcp", ConnectorStatus::signIn);
    // The sign-in is in place before the card appears, but the runner is not running then, so the
    // card reads "not signed in". It keeps that reading when the runner starts, which is why the
    // sign-in button is offered below.
    keys.signedIn.insert("c5");
    tab->setProject(test::projectWith("p", {waiting}));
    settle();
    auto* card = tab->detail()->runnerCard();
    ASSERT_TRUE(card);
    EXPECT_FALSE(card->signInButton()->isVisible());
    EXPECT_TRUE(test::named<QLabel>(window, "Sign in on your computer"));
    running.set(true);
    settle();
    // The same card object must stay when the runner starts; a new one would read the sign-in
    // again and lose what was entered.
    EXPECT_EQ(tab->detail()->runnerCard(), card);
    EXPECT_TRUE(card->signInButton()->isVisible());
    EXPECT_EQ(card->signInButton()->text(), "Sign in to Billing");
    EXPECT_FALSE(card->model()->state().signedIn) << "read when it came on screen, without the runner";
    card->signInButton()->click();
    settle();
    EXPECT_EQ(keys.signIns, std::vector<std::string>{"c5"});
    EXPECT_EQ(calls.log, std::vector<std::string>{"refresh c5"});
    running.set(false);
    settle();
    EXPECT_FALSE(card->signInButton()->isVisible());
}

TEST_F(ConnectionScreensTest, EveryTabStopShowsItsFocus) {
    tab->setProject(test::projectWith("p", {ready(), connector("c9", ConnectorKind::mcp, "npx -y srv", ConnectorStatus::pending)}));
    settle();
    auto names = test::expectEveryTabStopShowsFocus(window, 20);
    for (const char* name : {"Billing", "Edit", "Refresh tools", "Remove", "Read-only mode", "Write & delete mode",
                             "Read-only tools", "Write & delete tools"})
        EXPECT_TRUE(names.contains(name)) << name;

    tab->setSelected("c9");
    settle();
    names = test::expectEveryTabStopShowsFocus(window, 20);
    for (const char* name : {"Command", "Allow command", "Key", "Environment variable"})
        EXPECT_TRUE(names.contains(name)) << name;
}

TEST_F(ConnectionScreensTest, TheAddSheetsReturnAndEscape) {
    ConnectionForm form;
    int connects = 0, closes = 0;
    // The sheet does not keep the form: it reports each edit through the first callback, and the
    // test stores it and hands it back with render(). An edit shows in the buttons' state only
    // after that round.
    auto* sheet = new AddConnectionSheet({[&](const ConnectionForm& f) { form = f; }, [&] { ++connects; },
                                          [&] { ++closes; }, {}},
                                         nullptr);
    // The source ends in a space and is marked as a prefix, so it is no whole command yet. Typing
    // "repo" after it gives "npx -y server repo", which can be connected.
    auto prefix = test::suggestion("gh", ConnectorKind::mcp, "npx -y server ", true);
    std::vector<ConnectorSuggestion> suggestions{prefix, test::suggestion("st", ConnectorKind::rest, "https://s", false)};
    auto render = [&] { sheet->set(test::projectWith("p", {}), form, suggestions, std::nullopt, false, std::nullopt); };
    render();
    auto shown = sheets.present({sheet, "Add connection", sheet->defaultButton(), 560, [&] { ++closes; }});
    ASSERT_TRUE(shown);
    QApplication::processEvents();

    QTest::keyClick(sheets.dialog(), Qt::Key_Return);
    EXPECT_EQ(connects, 0) << "nothing to connect yet";
    sheet->suggestionCard("gh");
    auto* ghCard = test::named<ChoicePanel>(*sheet, "Name gh");
    ASSERT_TRUE(ghCard);
    ghCard->click();
    render();
    EXPECT_EQ(form.kind, ConnectorKind::mcp);
    EXPECT_FALSE(sheet->defaultButton()->isEnabled()) << "a prefix must be completed";
    QTest::keyClicks(sheet->sourceField()->editor(), "repo");
    render();
    EXPECT_EQ(form.source, "npx -y server repo");
    EXPECT_TRUE(sheet->defaultButton()->isEnabled());
    sheet->typeCard(ConnectorKind::rest)->click();
    render();
    EXPECT_EQ(form.kind, ConnectorKind::rest);
    EXPECT_TRUE(form.suggestion) << "a type keeps the suggestion";
    QTest::keyClick(sheets.dialog(), Qt::Key_Return);
    EXPECT_EQ(connects, 1);

    sheet->set(test::projectWith("p", {}), form, suggestions, std::nullopt, true, std::nullopt);
    EXPECT_EQ(sheet->defaultButton()->text(), QString::fromUtf8("Connecting\u2026"));
    EXPECT_FALSE(sheet->cancelButton()->isEnabled());

    QTest::keyClick(sheets.dialog(), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_FALSE(sheets.showing());
    // Both the sheet's own close callback and the host's add to this count, so exactly one also
    // shows that Escape does not report the closing twice. It works although the sheet is
    // connecting and its Cancel is disabled.
    EXPECT_EQ(closes, 1);
}

TEST_F(ConnectionScreensTest, TheEditSheetSavesOnlyAChange) {
    auto form = EditConnectionForm::fromConnector(ready());
    int saves = 0, closes = 0;
    auto* sheet = new EditConnectionSheet({[&](const EditConnectionForm& f) { form = f; }, [&] { ++saves; }, [&] { ++closes; }});
    auto render = [&] { sheet->set(test::projectWith("p", {}), form, "Mira", false, std::nullopt); };
    render();
    auto shown = sheets.present({sheet, "Edit connection", sheet->defaultButton(), 560, {}});
    ASSERT_TRUE(shown);
    QApplication::processEvents();
    EXPECT_FALSE(sheet->defaultButton()->isEnabled());
    QTest::keyClick(sheets.dialog(), Qt::Key_Return);
    EXPECT_EQ(saves, 0);
    QTest::keyClicks(sheet->nameField()->editor(), " ");
    render();
    EXPECT_FALSE(sheet->defaultButton()->isEnabled()) << "a space around the name is no change";
    // The space typed before is now inside the name, between the old text and the 2, so the
    // trimmed name differs from the saved one and can be saved.
    QTest::keyClicks(sheet->nameField()->editor(), "2");
    render();
    EXPECT_TRUE(sheet->defaultButton()->isEnabled());
    QTest::keyClick(sheets.dialog(), Qt::Key_Return);
    EXPECT_EQ(saves, 1);
    // The host was given no close callback here, so the count comes from the sheet's Cancel alone.
    test::named<QAbstractButton>(*sheet, "Cancel")->click();
    EXPECT_EQ(closes, 1);
}

}
}
