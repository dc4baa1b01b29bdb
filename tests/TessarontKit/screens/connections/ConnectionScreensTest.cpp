// The connection views over fixture projects: which connection the detail shows and how a row
// sets it, the detail disabled while busy with the list still live, a mode menu choice giving
// one action with its mode, "Follow the group" only for a tool with its own mode, "Confirm all"
// with the group's waiting tools, the runner card's "Allow" held until the whole command was on
// screen, and the sheets' Return and Escape through the sheet host.
#include "TessarontKit/connections/RunnerCard.h"
#include "TessarontKit/screens/connections/ConnectionSheets.h"
#include "TessarontKit/screens/connections/ConnectionWidgets.h"
#include "TessarontKit/screens/connections/ConnectionsTab.h"
#include "TessarontKit/screens/connections/ConnectorDetail.h"
#include "TessarontKit/screens/connections/GroupCard.h"
#include "TessarontKit/screens/connections/RunnerCardView.h"
#include "TessarontKit/screens/controls/FormField.h"
#include "TessarontKit/screens/controls/SheetHost.h"
#include "TessarontKit/screens/controls/TessarontButton.h"
#include "tests/TessarontKit/connections/ConnectionSamples.h"
#include "tests/TessarontKit/connections/FakeConnectorKeys.h"
#include "tests/support/OffscreenApplication.h"
#include "tests/support/ScreenHarness.h"
#include "tests/support/WidgetChecks.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace tessaront {
namespace {

using test::connector;
using test::tool;

// Shows a real ConnectionsTab in an offscreen window, feeds it fixture projects and compares what
// its controls report with a log of plain strings. Data goes in through setProject, setSelected
// and setBusy, and presses come out through the callbacks of Calls, the selections list and the
// fake key store. The tab does not change its own selection or project, so a test that wants a
// choice to take effect passes it back in. The two sheet tests work the same way: a sheet reports
// an edited form, and the test's render hands it back before the next check.
struct Calls {
    std::vector<std::string> log;
    std::vector<std::vector<std::string>> confirmed;
    // The callbacks capture this object, so it must outlive whatever holds them and must not be
    // moved. Each call builds a new set that writes to the same log.
    ConnectionActions actions() {
        ConnectionActions made;
        made.refresh = [this](const Connector& c) { log.push_back("refresh " + c.id); };
        made.remove = [this](const Connector& c) { log.push_back("remove " + c.id); };
        made.edit = [this](const Connector& c) { log.push_back("edit " + c.id); };
        made.groupMode = [this](const Connector& c, const ToolGroup& g, const ToolMode& m) {
            log.push_back("group " + c.id + " " + g.rawValue() + " " + m.rawValue());
        };
        made.toolMode = [this](const Connector& c, const ConnectorToolPolicy& t, const std::optional<ToolMode>& m) {
            // A missing mode means the tool gives up its own mode, and it is logged as "follow".
            log.push_back("tool " + c.id + " " + t.name + " " + (m ? m->rawValue() : "follow"));
        };
        made.confirm = [this](const Connector& c, const ConnectorToolPolicy& t) { log.push_back("confirm " + c.id + " " + t.name); };
        made.confirmAll = [this](const Connector& c, const std::vector<ConnectorToolPolicy>& tools) {
            std::vector<std::string> names;
            for (const auto& each : tools)
                names.push_back(each.name);
            // The names keep the order in which they were handed over, so a test checks both which
            // tools were sent and their order.
            confirmed.push_back(names);
            log.push_back("confirmAll " + c.id);
        };
        return made;
    }
};

// One connection that covers the cases of a row. r1 is alone in the read-only group and has its
// own mode. In the write group w1 and w4 are new and w2 is changed, so three tools wait for
// confirmation, while w3 does not wait but carries the deletion risk.
Connector ready() {
    auto made = connector("c1", ConnectorKind::mcp, "https://a/mcp", ConnectorStatus::ready,
                          {tool("r1", ToolGroup::readOnly), tool("w1", ToolGroup::write, ToolState::new_),
                           tool("w2", ToolGroup::write, ToolState::changed), tool("w3", ToolGroup::write),
                           tool("w4", ToolGroup::write, ToolState::new_)});
    made.tools[0].mode = ToolMode::blocked;
    made.tools[0].effectiveMode = ToolMode::blocked;
    made.tools[3].risk = ConnectorToolPolicyRisk::deletion;
    made.tools[3].effectiveMode = ToolMode::alwaysAllow;
    return made;
}

class ConnectionScreensTest : public ::testing::Test, protected test::ScreenHarness {
protected:
    ConnectionScreensTest() {
        auto* layout = new QVBoxLayout(&window);
        // The layout makes the tab a child of the window, which from then on deletes it. That is
        // why the raw pointer is never deleted here.
        layout->addWidget(tab);
        window.resize(1100, 900);
        window.show();
        // Keyboard focus needs an active window, and the key and tab stop tests depend on it.
        QApplication::setActiveWindow(&window);
        QApplication::processEvents();
    }
    ~ConnectionScreensTest() override {
        // The edit sheet test ends with its sheet still open, because its Cancel only counts.
        // Closing it here happens while the window and the host still exist.
        sheets.dismiss();
        QApplication::processEvents();
    }
    // Triggers the entry without opening the menu. A missing entry is a non-fatal failure, so the
    // test goes on and its log comparison fails as well.
    void choose(QMenu* menu, const QString& entry) {
        for (auto* action : menu->actions())
            if (action->text() == entry) {
                action->trigger();
                return;
            }
        ADD_FAILURE() << "no entry " << entry.toStdString();
    }
    // A separator becomes "-", so comparing the list also checks where the separator stands.
    QStringList entries(QMenu* menu) {
        QStringList out;
        for (auto* action : menu->actions())
            out << (action->isSeparator() ? QStringLiteral("-") : action->text());
        return out;
    }

    // Members are built in this order and destroyed in reverse. The application must exist before
    // the window, and the keys, calls and selections that the tab points to must be there before
    // it and outlive it.
    QApplication& app = test::offscreenApplication();
    test::FakeConnectorKeys keys;
    Calls calls;
    std::vector<std::string> selections;
    QWidget window;
    SheetHost sheets{window};
    ConnectionsTab* tab = new ConnectionsTab(
        calls.actions(), [this](const std::string& id) { selections.push_back(id); },
        {[this](const Connector& connector, ConnectorKeys* keys, ConnectorSignIn* signer) {
             return RunnerCardModel::make({queue, pool}, connector, keys, signer, calls.actions().refresh);
         },
         &keys, &keys});
};

TEST_F(ConnectionScreensTest, TheShownConnectionAndTheList) {
    tab->setProject(test::projectWith("p", {}));
    EXPECT_FALSE(tab->shownId());
    EXPECT_FALSE(test::named<QAbstractButton>(window, "Edit"));

    auto second = connector("c2", ConnectorKind::rest, "https://b", ConnectorStatus::pending);
    second.name = "Second";
    tab->setProject(test::projectWith("p", {ready(), second}));
    // No connection has this id, so the tab falls back to the first one, c1.
    tab->setSelected("gone");
    QApplication::processEvents();
    EXPECT_EQ(tab->shownId(), "c1");
    auto* first = test::named<ChoicePanel>(window, "Billing");
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isChecked());

    auto* row = test::named<ChoicePanel>(window, "Second");
    ASSERT_TRUE(row);
    // The click reports c2 and nothing more. The shown connection and the checked row follow only
    // after setSelected.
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
    // The last selection so far was c2, so a new c1 at the end of the list proves that this click
    // got through while the detail was disabled.
    QTest::mouseClick(first, Qt::LeftButton);
    EXPECT_EQ(selections.back(), "c1") << "the list stays live while busy";

    tab->setBusy(false);
    test::named<QAbstractButton>(window, "Remove")->click();
    test::named<QAbstractButton>(window, "Edit")->click();
    test::named<QAbstractButton>(window, "Refresh tools")->click();
    // The click on the first row was reported but never passed to setSelected, so c2 is still
    // shown and all three actions carry its id.
    EXPECT_EQ(calls.log, (std::vector<std::string>{"remove c2", "edit c2", "refresh c2"}));
}

TEST_F(ConnectionScreensTest, ModeMenusGroupsAndConfirming) {
    tab->setProject(test::projectWith("p", {ready()}));
    QApplication::processEvents();
    auto* readOnly = tab->detail()->group(ToolGroup::readOnly);
    auto* write = tab->detail()->group(ToolGroup::write);
    ASSERT_TRUE(readOnly->row("r1") && write->row("w4"));
    // A group answers only for its own tools: asking for a row of the other group gives null.
    EXPECT_FALSE(write->row("r1"));

    // r1 has a mode of its own, so its menu ends with a separator and the entry that drops that
    // mode. w1 has none and gets just the three modes, as does the menu of the group itself.
    EXPECT_EQ(entries(readOnly->row("r1")->modeMenu()->menu()),
              (QStringList{"Always allowed", "Needs approval", "Blocked", "-", "Follow the group"}));
    EXPECT_EQ(entries(write->row("w1")->modeMenu()->menu()), (QStringList{"Always allowed", "Needs approval", "Blocked"}));
    EXPECT_EQ(entries(write->modeMenu()->menu()), (QStringList{"Always allowed", "Needs approval", "Blocked"}));
    EXPECT_EQ(readOnly->row("r1")->modeMenu()->mode(), ToolMode::blocked) << "the face shows the effective mode";

    choose(write->row("w1")->modeMenu()->menu(), "Needs approval");
    choose(readOnly->row("r1")->modeMenu()->menu(), "Follow the group");
    choose(write->modeMenu()->menu(), "Blocked");
    // Each choice gives one line, in the order of the choices. "Follow the group" reaches the
    // callback as an empty mode, and the group menu reports the group rather than its single
    // tools.
    EXPECT_EQ(calls.log, (std::vector<std::string>{"tool c1 w1 needs_approval", "tool c1 r1 follow",
                                                   "group c1 write blocked"}));

    EXPECT_FALSE(readOnly->confirmAllButton()->isVisible());
    ASSERT_TRUE(write->confirmAllButton()->isVisible());
    // The count is w1 (new), w2 (changed) and w4 (new). w3 needs no confirmation, so it is left
    // out of the number and of the list sent by the click.
    EXPECT_EQ(write->confirmAllButton()->text(), "Confirm all 3");
    write->confirmAllButton()->click();
    EXPECT_EQ(calls.confirmed, (std::vector<std::vector<std::string>>{{"w1", "w2", "w4"}}));

    ASSERT_TRUE(write->row("w2")->confirmBadge());
    // The badge confirms this one tool, unlike the group's button, which sends the waiting tools
    // together.
    write->row("w2")->confirmBadge()->click();
    EXPECT_EQ(calls.log.back(), "confirm c1 w2");
    EXPECT_FALSE(write->row("w3")->confirmBadge()) << "Risk check is a label";
    EXPECT_EQ(write->row("w3")->badgeLabel()->text(), "Risk check");

    // A new answer updates the rows in place.
    auto* kept = write->row("w1");
    auto changed = ready();
    // Index 1 is w1, and dropping the last tool removes w4. Of the three that waited only w2 is
    // left, which gives "Confirm all 1".
    changed.tools[1].state = ToolState::confirmed;
    changed.tools.pop_back();
    tab->setProject(test::projectWith("p", {changed}));
    QApplication::processEvents();
    // The same pointer means that the row was updated and not built again, so focus or an open
    // menu on it need not be lost.
    EXPECT_EQ(write->row("w1"), kept);
    EXPECT_FALSE(write->row("w4"));
    EXPECT_EQ(write->confirmAllButton()->text(), "Confirm all 1");
}

// A new answer while the card is on screen: the rows of tools that stay are neither hidden nor
// shown again (each show lays out the whole page, which made an answer for a connection of a few
// hundred tools take most of a second), a new tool's row shows in its place, and a gone tool's
// row goes.
TEST_F(ConnectionScreensTest, AnAnswerOnScreenKeepsRowsShownAndPlacesNewOnes) {
    tab->setProject(test::projectWith("p", {ready()}));
    QApplication::processEvents();
    auto* write = tab->detail()->group(ToolGroup::write);
    ASSERT_TRUE(write->isVisible());

    // Counts Show and Hide events on the rows it watches. It lives on the stack and goes before
    // the window does, which is fine because Qt drops a destroyed filter from the objects it was
    // installed on.
    struct ShowsAndHides : QObject {
        int count = 0;
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Show || event->type() == QEvent::Hide)
                ++count;
            // False lets the event go on to the row, so watching it does not change how it
            // behaves.
            return false;
        }
    } seen;
    std::vector<QWidget*> kept;
    for (const char* name : {"w1", "w2", "w3"}) {
        kept.push_back(write->row(name));
        kept.back()->installEventFilter(&seen);
    }
    // The row may be deleted by the next answer. A QPointer turns null then, where a plain pointer
    // would dangle.
    QPointer<QWidget> gone = write->row("w4");

    auto changed = ready();
    changed.tools[1].state = ToolState::confirmed;
    // Position 3 lies between w2 and w3, and the last tool, w4, is then dropped. The write group
    // becomes w1, w2, w5, w3, so the new row has to go into the middle and not at the end.
    changed.tools.insert(changed.tools.begin() + 3, tool("w5", ToolGroup::write));
    changed.tools.pop_back();
    tab->setProject(test::projectWith("p", {changed}));
    QApplication::processEvents();
    // processEvents does not carry out deleteLater, so those deletions are sent explicitly before
    // the checks.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    EXPECT_EQ(seen.count, 0) << "kept rows stay shown";
    EXPECT_EQ(write->row("w1"), kept[0]);
    ASSERT_TRUE(write->row("w5"));
    EXPECT_TRUE(write->row("w5")->isVisible());
    // Either outcome will do: the row was deleted, or it is still there but hidden.
    EXPECT_TRUE(!gone || !gone->isVisible());
    std::vector<int> tops;
    for (const char* name : {"w1", "w2", "w5", "w3"})
        tops.push_back(write->row(name)->geometry().top());
    // Looks for a neighbouring pair whose first top is not above the second. Tops of 10, 50, 50,
    // 90 would stop at the first 50, so reaching the end means strictly increasing positions with
    // no two rows on top of each other.
    EXPECT_EQ(std::adjacent_find(tops.begin(), tops.end(), std::greater_equal<>()), tops.end())
        << "laid out in the connection's order";
    EXPECT_GT(write->row("w5")->height(), 0);

    // A name given twice is listed once, and no row is left behind by the next answer.
    auto twice = changed;
    // The answer now names w5 twice and the next one names it once. A second row made for the
    // duplicate would stay behind and turn the count of four below into five.
    twice.tools.push_back(tool("w5", ToolGroup::write));
    tab->setProject(test::projectWith("p", {twice}));
    tab->setProject(test::projectWith("p", {changed}));
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    int shownRows = 0;
    // Only direct children are looked at, and the cast gives null for those that are not rows,
    // such as labels or buttons. The four expected are w1, w2, w5 and w3, as r1 sits in the other
    // group.
    for (auto* child : write->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        shownRows += dynamic_cast<ToolRow*>(child) && child->isVisible() ? 1 : 0;
    EXPECT_EQ(shownRows, 4);
}

TEST_F(ConnectionScreensTest, AllowWaitsUntilTheWholeCommandWasShown) {
    std::string command = "npx -y @acme/server";
    // Makes the command far taller than the box, so there is something left to scroll to, and puts
    // line breaks inside it for the check of how they are displayed.
    for (int i = 0; i < 150; ++i)
        command += " --flag-" + std::to_string(i) + "\n";
    auto starting = connector("c9", ConnectorKind::mcp, command, ConnectorStatus::pending);
    tab->setProject(test::projectWith("p", {starting}));
    settle();
    auto* card = tab->detail()->runnerCard();
    ASSERT_TRUE(card);
    auto* box = card->commandBox();
    ASSERT_TRUE(box->isVisible());
    // A line break in the command is displayed as a backslash and an n, so the reader sees that it
    // is there. The box itself holds no real line break.
    EXPECT_TRUE(box->toPlainText().contains("--flag-0\\n --flag-1"));
    EXPECT_FALSE(box->toPlainText().contains('\n'));
    // Without a scroll range the whole command would already be visible, and the checks on the
    // held button would prove nothing.
    ASSERT_GT(box->verticalScrollBar()->maximum(), 0);
    EXPECT_FALSE(card->allowButton()->isEnabled());
    // Pressing a disabled button does nothing in Qt, so the empty list after settling shows that
    // no command got through.
    card->allowButton()->click();
    settle();
    EXPECT_TRUE(keys.allowedCommands.empty());

    // Reaching the end of the scroll range counts as having seen the whole command. The button is
    // checked without processing events, so it must react to the scroll bar directly.
    box->verticalScrollBar()->setValue(box->verticalScrollBar()->maximum());
    EXPECT_TRUE(card->allowButton()->isEnabled());
    card->allowButton()->click();
    settle();
    // What is allowed is the command as the connection gives it, with its real line breaks, and
    // not the escaped text from the box.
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
    // The key "sk-1" is still in its field, so only the variable's name can be what keeps the
    // button disabled.
    EXPECT_FALSE(card->saveButton()->isEnabled()) << "a name that changes how a program starts is refused";
    env->clear();
    QTest::keyClicks(env, "ACME_KEY");
    EXPECT_TRUE(card->saveButton()->isEnabled());
    card->saveButton()->click();
    settle();
    ASSERT_EQ(keys.saved.size(), 1u);
    EXPECT_EQ(keys.saved[0].second.env, "ACME_KEY");
    // The key leaves the field once it is saved, and only the placeholder tells that there is one.
    EXPECT_EQ(card->keyField()->text(), "");
    EXPECT_EQ(card->keyField()->placeholderText(), "A key is saved");

    // Another source is another card, which starts over.
    auto moved = starting;
    // The id stays c9 and only the source changes. A card kept by id alone would carry the
    // permission given for the old command over to the new one.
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
    // setText sends textChanged but not textEdited, so a form listening only for typed edits would
    // miss this key. The model is checked at once, before any events are processed.
    card->keyField()->setText(QStringLiteral("sk-whole"));
    EXPECT_EQ(card->model()->state().form.key, "sk-whole");
    // The source is a web address and not a command, so the key alone is enough and no variable is
    // asked for.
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
    // The fake reports c5 as signed in before the card appears. The card still says it is not
    // after the runner starts, which shows that the switch does not read the state again.
    keys.signedIn.insert("c5");
    tab->setProject(test::projectWith("p", {waiting}));
    settle();
    auto* card = tab->detail()->runnerCard();
    ASSERT_TRUE(card);
    EXPECT_FALSE(card->signInButton()->isVisible());
    EXPECT_TRUE(test::named<QLabel>(window, "Sign in on your computer"));
    // The runner's start changes which rows the same card shows. The pointer check afterwards
    // rules out a newly built card, which would lose what had been read or typed.
    running.set(true);
    settle();
    EXPECT_EQ(tab->detail()->runnerCard(), card);
    EXPECT_TRUE(card->signInButton()->isVisible());
    EXPECT_EQ(card->signInButton()->text(), "Sign in to Billing");
    EXPECT_FALSE(card->model()->state().signedIn) << "read when it came on screen, without the runner";
    card->signInButton()->click();
    settle();
    // One press gives one sign-in for this connection, followed by one refresh.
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
                             "r1 mode", "w1 mode"})
        EXPECT_TRUE(names.contains(name)) << name;

    // The tab stops depend on the connection shown, so the walk is done again once the detail
    // shows the command connection with its card.
    tab->setSelected("c9");
    settle();
    names = test::expectEveryTabStopShowsFocus(window, 20);
    for (const char* name : {"Command", "Allow command", "Key", "Environment variable"})
        EXPECT_TRUE(names.contains(name)) << name;
}

TEST_F(ConnectionScreensTest, TheAddSheetsReturnAndEscape) {
    // The test owns the form. The sheet reports each edit through the first callback and judges
    // its buttons by the form last given to set.
    ConnectionForm form;
    int connects = 0, closes = 0;
    auto* sheet = new AddConnectionSheet({[&](const ConnectionForm& f) { form = f; }, [&] { ++connects; },
                                          [&] { ++closes; }, {}},
                                         nullptr);
    auto prefix = test::suggestion("gh", ConnectorKind::mcp, "npx -y server ", true);
    std::vector<ConnectorSuggestion> suggestions{prefix, test::suggestion("st", ConnectorKind::rest, "https://s", false)};
    // Must run after each edit. Without it the sheet would still hold the previous form, and its
    // default button would not follow what was typed.
    auto render = [&] { sheet->set(test::projectWith("p", {}), form, suggestions, std::nullopt, false, std::nullopt); };
    render();
    // Both the sheet's own cancel callback and the host's closing callback raise the same counter,
    // so the final value of one also shows that Escape did not run both.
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
    // Typing continues after the text filled in by the suggestion: "npx -y server " and "repo"
    // give the source checked below.
    QTest::keyClicks(sheet->sourceField()->editor(), "repo");
    render();
    EXPECT_EQ(form.source, "npx -y server repo");
    EXPECT_TRUE(sheet->defaultButton()->isEnabled());
    // Choosing a type changes the kind but leaves the suggestion set, so the form stays complete
    // enough for Return to connect.
    sheet->typeCard(ConnectorKind::rest)->click();
    render();
    EXPECT_EQ(form.kind, ConnectorKind::rest);
    EXPECT_TRUE(form.suggestion) << "a type keeps the suggestion";
    QTest::keyClick(sheets.dialog(), Qt::Key_Return);
    EXPECT_EQ(connects, 1);

    // The fifth argument is the busy flag. It changes the text of the default button and disables
    // Cancel, yet Escape below still closes the sheet.
    sheet->set(test::projectWith("p", {}), form, suggestions, std::nullopt, true, std::nullopt);
    EXPECT_EQ(sheet->defaultButton()->text(), QString::fromUtf8("Connecting\u2026"));
    EXPECT_FALSE(sheet->cancelButton()->isEnabled());

    QTest::keyClick(sheets.dialog(), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_FALSE(sheets.showing());
    EXPECT_EQ(closes, 1);
}

TEST_F(ConnectionScreensTest, TheEditSheetSavesOnlyAChange) {
    auto form = EditConnectionForm::fromConnector(ready());
    int saves = 0, closes = 0;
    auto* sheet = new EditConnectionSheet({[&](const EditConnectionForm& f) { form = f; }, [&] { ++saves; }, [&] { ++closes; }});
    auto render = [&] { sheet->set(test::projectWith("p", {}), form, "Mira", false, std::nullopt); };
    render();
    // No closing callback is given here, so the counter is raised only by the sheet's Cancel
    // button.
    auto shown = sheets.present({sheet, "Edit connection", sheet->defaultButton(), 560, {}});
    ASSERT_TRUE(shown);
    QApplication::processEvents();
    // The form still equals the connection it was made from, so there is nothing to save and
    // Return must not press the button.
    EXPECT_FALSE(sheet->defaultButton()->isEnabled());
    QTest::keyClick(sheets.dialog(), Qt::Key_Return);
    EXPECT_EQ(saves, 0);
    // The space stays in the field while the comparison ignores it at the end of the name. The "2"
    // typed next comes after that space and makes a real change.
    QTest::keyClicks(sheet->nameField()->editor(), " ");
    render();
    EXPECT_FALSE(sheet->defaultButton()->isEnabled()) << "a space around the name is no change";
    QTest::keyClicks(sheet->nameField()->editor(), "2");
    render();
    EXPECT_TRUE(sheet->defaultButton()->isEnabled());
    QTest::keyClick(sheets.dialog(), Qt::Key_Return);
    EXPECT_EQ(saves, 1);
    // Cancel only reports to the caller. Closing the sheet is left to the caller, and the fixture
    // does it at the end.
    test::named<QAbstractButton>(*sheet, "Cancel")->click();
    EXPECT_EQ(closes, 1);
}

}
}
