// The instruction and message views as the project page places them: the project card and the
// role rows (kept by key) for the compact and wide layouts, a cleared instruction shown as none in
// the tab and in the sheet alike, the sheet's Save enabled only by a real change, Restore filling
// the editor without saving, Ctrl+Return saving, an inert sheet while busy; the composer's menus,
// its Send and its hint, and recent messages kept by id.
#include "TessarontScreens/controls/FormField.h"
#include "TessarontScreens/controls/TessarontButton.h"
#include "TessarontScreens/projects/InstructionSheet.h"
#include "TessarontScreens/projects/InstructionsTab.h"
#include "TessarontScreens/projects/MessageFields.h"
#include "TessarontScreens/projects/MessageSheet.h"
#include "TessarontScreens/projects/RecentMessages.h"
#include "tests/support/OffscreenApplication.h"
#include "tests/support/WidgetChecks.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace tessaront {
namespace {

using instruction_detail::RoleRow;

// Each instruction gets the same edit time, half an hour before midnight UTC. The "Dec 5" in the
// summaries below therefore depends on the fixture's UTC clock: a zone one hour further east would
// read Dec 6.
Instruction instruction(std::string scope, std::string text, std::int64_t version) {
    return Instruction{std::move(scope), std::move(text), version, "2026-12-05T23:30:00Z"};
}

// The roles list is set even when no names are given, so projectWithRoles({}) is a project with a
// present but empty list, not one whose list is absent. The loop also needs this, since it pushes
// through the optional.
Project projectWithRoles(std::vector<std::string> roles) {
    Project project;
    project.id = "p1";
    project.name = "Shop";
    project.roles = std::vector<RoleAssignment>{};
    for (auto& role : roles)
        project.roles->push_back(RoleAssignment{std::move(role)});
    return project;
}

// The callbacks of the views under test write into these members, and a test compares them
// afterwards. gtest builds a new fixture per test, so the lists start empty and the counter at
// zero. The application comes first because members are built in order and no widget may exist
// before it.
class InstructionScreensTest : public ::testing::Test {
protected:
    QApplication& app = test::offscreenApplication();
    // Wednesday, Dec 23, 2026. The composer's dates are reckoned from this day, so changing it
    // changes the expected Sundays Dec 27 and Jan 3.
    WallClock now = WallClock::stopped(*parseTimestamp("2026-12-23T12:00:00Z"), *date::locate_zone("UTC"));
    std::vector<std::string> edits;
    int sends = 0;
    std::vector<MessageForm> forms;
};

TEST_F(InstructionScreensTest, TheTabInItsTwoLayouts) {
    // Both layouts push into the same edits list. Only the wide one is clicked in this test, so
    // the order checked below is that of its clicks alone.
    InstructionsTab wide(false, {{}, [this](const std::string& scope) { edits.push_back(scope); }, {}, {}}, now);
    InstructionsTab compact(true, {{}, [this](const std::string& scope) { edits.push_back(scope); }, {}, {}}, now);
    // The project is filled in but the instructions are left unset, which the tab takes as still
    // loading. An empty list would mean something else: loaded, with nothing there.
    InstructionsTab::Shown shown;
    shown.project = projectWithRoles({"developer", "pm"});
    for (auto* tab : {&wide, &compact}) {
        tab->set(shown);
        EXPECT_EQ(tab->statusLine()->text(), "Loading…");
    }
    // With the instructions still unset, an error takes the place of the loading line.
    shown.error = "The project is gone.";
    wide.set(shown);
    EXPECT_EQ(wide.statusLine()->text(), "The project is gone.");

    shown.error.reset();
    // The empty text is version 5 for the project and version 4 for the developer. The project has
    // no version with text here and counts as none, while the developer row passes over its empty
    // version 4 and shows version 3.
    shown.instructions = std::vector<Instruction>{instruction("project", "", 5), instruction("developer", "", 4),
                                                  instruction("developer", "Small PRs.\nWith tests.", 3)};
    wide.set(shown);
    // A cleared project instruction is none: no summary, the sentence, and Add.
    EXPECT_EQ(wide.projectLabel()->text(), "PROJECT INSTRUCTIONS");
    // The tab is never shown in this test, so isVisible() would be false for every child.
    // isVisibleTo() asks whether the label would appear once its tab did.
    EXPECT_FALSE(wide.projectSummary()->isVisibleTo(&wide));
    EXPECT_EQ(wide.projectText()->text(), "No instructions yet.");
    EXPECT_EQ(wide.projectButton()->text(), "Add");
    // These pointers are kept past the next set() and compared with the new rows, to tell a reused
    // widget from a rebuilt one with the same texts.
    auto rows = wide.roleRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]->titleText(), "Developer");
    // The preview stops at the first line break, so "With tests." is left out.
    EXPECT_EQ(rows[0]->previewText(), "Small PRs.");
    EXPECT_EQ(rows[0]->versionText(), "v3");
    EXPECT_EQ(rows[1]->titleText(), "PM");
    EXPECT_EQ(rows[1]->previewText(), "No instructions yet");
    EXPECT_EQ(rows[1]->versionText(), "—");
    // A role row reports its role key and the project button the word "project", both through the
    // same callback, in click order.
    rows[1]->click();
    wide.projectButton()->click();
    EXPECT_EQ(edits, (std::vector<std::string>{"pm", "project"}));

    // Version 4 has text, so the project now has an instruction although its empty version 5 is
    // still in the list. The roles change places and gain a third in the same step, which tests
    // reuse and reordering together.
    shown.instructions->push_back(instruction("project", "Be kind.", 4));
    shown.project = projectWithRoles({"pm", "developer", "growth"});
    wide.set(shown);
    EXPECT_EQ(wide.projectSummary()->text(), "v4 · edited Dec 5 by you");
    EXPECT_EQ(wide.projectButton()->text(), "Edit");
    ASSERT_EQ(wide.roleRows().size(), 3u);
    // The pm row stood second and now stands first: the widget moved with its key instead of
    // taking over another role's texts in place.
    EXPECT_EQ(wide.roleRows()[0], rows[1]) << "rows are kept by role key";
    EXPECT_EQ(wide.roleRows()[1], rows[0]);
    // A key without a display name of its own is shown as it is, unlike "pm", which becomes "PM".
    EXPECT_EQ(wide.roleRows()[2]->titleText(), "growth");

    compact.set(shown);
    // The compact layout carries the version in the label itself, so the summary stays hidden even
    // though there is an instruction to sum up.
    EXPECT_EQ(compact.projectLabel()->text(), "PROJECT · V4");
    EXPECT_FALSE(compact.projectSummary()->isVisibleTo(&compact));
    EXPECT_EQ(compact.roleRows()[0]->previewText(), "") << "no preview in the compact layout";
    EXPECT_FALSE(compact.composer());

    shown.project = projectWithRoles({});
    wide.set(shown);
    EXPECT_FALSE(wide.roleCard()->isVisibleTo(&wide)) << "a project without roles has no role card";
}

TEST_F(InstructionScreensTest, TheSheetSavesOnlyARealChangeAndRestoresWithoutSaving) {
    int saves = 0;
    // The change callback only records and never calls set() again. The state of Save after each
    // edit below thus comes from the sheet's own comparison of editor and current text.
    InstructionSheet sheet({[this](const InstructionForm& form) { forms.push_back(MessageForm{{}, form.text, {}}); },
                            [&saves] { ++saves; }, {}});
    // The second argument is the current version, against which edits are measured. The history is
    // added separately, and its version 2 is empty to stand for a cleared instruction.
    auto form = InstructionForm::of("developer", instruction("developer", "Small PRs.", 3));
    form.versions = {instruction("developer", "Small PRs.", 3), instruction("developer", "", 2),
                     instruction("developer", "Big PRs.", 1)};
    sheet.set(form, false, std::nullopt);
    EXPECT_EQ(sheet.titleLabel()->text(), "Developer instructions");
    EXPECT_EQ(sheet.summaryLabel()->text(), "v3 · edited Dec 5 by you");
    EXPECT_FALSE(sheet.saveButton()->isEnabled());
    auto versions = sheet.versionRows();
    ASSERT_EQ(versions.size(), 3u);
    EXPECT_TRUE(versions[0]->isCurrent());
    EXPECT_EQ(versions[1]->text(), "Cleared");
    EXPECT_FALSE(versions[1]->isCurrent());

    sheet.editor()->setPlainText("Small PRs.  \n");
    EXPECT_FALSE(sheet.saveButton()->isEnabled()) << "trailing blanks are no change";
    // Going from "Small PRs." to an empty text is a real change, so Save is enabled: an
    // instruction can be cleared through the sheet.
    versions[1]->restoreButton()->click();
    EXPECT_EQ(sheet.editor()->toPlainText(), "");
    EXPECT_TRUE(sheet.saveButton()->isEnabled());
    EXPECT_EQ(saves, 0) << "Restore saves nothing";
    versions[2]->restoreButton()->click();
    EXPECT_EQ(sheet.editor()->toPlainText(), "Big PRs.");
    // The shortcut works here because "Big PRs." differs from the current "Small PRs.", which
    // leaves Save enabled.
    QTest::keyClick(sheet.editor(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(sheet.editor()->toPlainText(), "Big PRs.") << "Ctrl+Return saves instead of a new line";

    // The form now carries the edited text, as a caller would pass it back, so set() does not
    // return the editor to version 3. The difference from the current version also lets Save come
    // back after the failure below.
    form.text = "Big PRs.";
    sheet.set(form, true, std::nullopt);
    EXPECT_EQ(sheet.saveButton()->text(), "Saving…");
    EXPECT_FALSE(sheet.saveButton()->isEnabled());
    EXPECT_FALSE(sheet.editor()->isEnabled());
    // The row taken before this set() is still the one in use, since the list of versions did not
    // change.
    EXPECT_FALSE(versions[2]->restoreButton()->isEnabled());
    sheet.set(form, false, std::string("The project is paused."));
    EXPECT_TRUE(sheet.saveButton()->isEnabled());
    EXPECT_EQ(sheet.errorLabel()->text(), "The project is paused.");

    // A scope never saved: every version offers Restore; blanks alone are no change.
    auto fresh = InstructionForm::of("pm", std::nullopt);
    // The history has an entry but there is no current version, so no row is marked as current.
    fresh.versions = {instruction("pm", "", 1)};
    sheet.set(fresh, false, std::nullopt);
    EXPECT_EQ(sheet.summaryLabel()->text(), "No instructions yet");
    EXPECT_FALSE(sheet.versionRows()[0]->isCurrent());
    sheet.editor()->setPlainText("   ");
    EXPECT_FALSE(sheet.saveButton()->isEnabled());
}

TEST_F(InstructionScreensTest, TheComposerAndTheRecentMessages) {
    MessageFields fields({[this](const MessageForm& form) { forms.push_back(form); }, [this] { ++sends; }}, true, now);
    // A fresh form has no recipient, which reads as the whole team, and runs until the coming
    // Sunday: from Wednesday, Dec 23 that is Dec 27. Send stays disabled because the text is
    // empty.
    auto form = MessageForm::fresh(now.now());
    auto project = projectWithRoles({"developer"});
    fields.set(project, form, false, std::nullopt);
    EXPECT_TRUE(fields.hintLabel());
    EXPECT_EQ(fields.recipientMenu()->shown(), "Whole team");
    EXPECT_EQ(fields.untilMenu()->shown(), "Until Sun, Dec 27");
    EXPECT_FALSE(fields.sendButton()->isEnabled());
    // One entry for the whole team and one per role, so the single role stands at index 1.
    ASSERT_EQ(fields.recipientMenu()->menu()->actions().size(), 2);
    EXPECT_EQ(fields.recipientMenu()->menu()->actions()[1]->text(), "Developer");
    fields.recipientMenu()->menu()->actions()[1]->trigger();
    ASSERT_FALSE(forms.empty());
    EXPECT_EQ(forms.back().to, std::optional<std::string>("developer"));
    ASSERT_EQ(fields.untilMenu()->menu()->actions().size(), 3);
    // The second choice is a week after the first: Dec 27 plus seven days is Jan 3 of the next
    // year. No set() runs between the two choices, so the composer itself must remember the
    // recipient.
    fields.untilMenu()->menu()->actions()[1]->trigger();
    EXPECT_EQ(forms.back().until, "2027-01-03");
    EXPECT_EQ(forms.back().to, std::optional<std::string>("developer")) << "a choice keeps the other fields";

    form = forms.back();
    form.text = "Ship it";
    fields.set(project, form, false, std::nullopt);
    EXPECT_EQ(fields.untilMenu()->shown(), "Until Sun, Jan 3");
    EXPECT_TRUE(fields.sendButton()->isEnabled());
    fields.sendButton()->click();
    EXPECT_EQ(sends, 1);
    fields.set(project, form, true, std::nullopt);
    EXPECT_EQ(fields.sendButton()->text(), "Sending…");
    EXPECT_FALSE(fields.sendButton()->isEnabled());
    // A date before the clock's day is shown as its bare ISO text, without a weekday.
    form.until = "2026-12-20";
    fields.set(project, form, false, std::string("Tessaront is not answering. Try again."));
    EXPECT_EQ(fields.untilMenu()->shown(), "Until 2026-12-20");
    EXPECT_EQ(fields.errorLabel()->text(), "Tessaront is not answering. Try again.");

    MessageSheet sheet({{}, {}, {}}, now);
    sheet.set(project, form, std::nullopt, false, std::nullopt);
    EXPECT_FALSE(sheet.fields()->hintLabel()) << "the sheet's header says it already";

    RecentMessages recent;
    // The fifth value, true here and false in the next message, goes with the chips "Running" and
    // "Expired". The half second in the time must not keep the date from being read.
    TeamMessage first{"m1", std::nullopt, "Focus", "2026-12-27", true, "2026-12-05T10:00:00.5Z", {}};
    TeamMessage second{"m2", std::string("developer"), "Fix", "2026-12-20", false, "2026-12-01T10:00:00Z",
                       {{"developer", "Shipped the fix.", ""}, {"pm", "Planned.", ""}}};
    recent.set({first, second});
    auto entries = recent.entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0]->headline(), "You → Whole team · Dec 5");
    EXPECT_EQ(entries[0]->chip(), "Running");
    EXPECT_TRUE(entries[0]->replies().empty());
    EXPECT_EQ(entries[1]->chip(), "Expired");
    EXPECT_EQ(entries[1]->replies(), (std::vector<QString>{"Developer: Shipped the fix.", "PM: Planned."}));
    TeamMessage newest{"m3", std::nullopt, "New", "2026-12-27", true, "2026-12-23T10:00:00Z", {}};
    // The new message goes in front, so the first entry moves from index 0 to 1 and must still be
    // the same widget.
    recent.set({newest, first, second});
    ASSERT_EQ(recent.entries().size(), 3u);
    EXPECT_EQ(recent.entries()[1], entries[0]) << "entries are kept by id";
}

TEST_F(InstructionScreensTest, EveryTabStopIsNamedAndShowsTheKeyboardFocus) {
    InstructionsTab tab(false, {}, now);
    InstructionsTab::Shown shown;
    shown.project = projectWithRoles({"developer"});
    shown.instructions = std::vector<Instruction>{instruction("project", "Be kind.", 2)};
    // Send is a tab stop only while enabled, and that takes a text in the form.
    shown.messageForm = MessageForm::fresh(now.now());
    shown.messageForm.text = "Ship it";
    tab.set(shown);
    tab.resize(1000, 700);
    tab.show();
    // Keyboard focus needs a shown, active window, and the events must run before the walk through
    // the tab stops begins.
    QApplication::setActiveWindow(&tab);
    QApplication::processEvents();
    // The expected names stand in alphabetical order, not in the order in which Tab reaches them.
    EXPECT_EQ(test::expectEveryTabStopShowsFocus(tab, 40),
              (QStringList{"Developer", "Edit", "Message", "Send", "To: Whole team", "Until Sun, Dec 27"}));

    InstructionSheet sheet({});
    auto form = InstructionForm::of("project", instruction("project", "Be kind.", 2));
    // Version 2 is current and offers no Restore, so only version 1 adds a tab stop. The text set
    // next differs from the current one, which makes Save another.
    form.versions = {instruction("project", "Be kind.", 2), instruction("project", "Old", 1)};
    form.text = "Be kind, always.";
    sheet.set(form, false, std::nullopt);
    sheet.resize(560, 640);
    sheet.show();
    QApplication::setActiveWindow(&sheet);
    QApplication::processEvents();
    EXPECT_EQ(test::expectEveryTabStopShowsFocus(sheet, 40),
              (QStringList{"Cancel", "Instruction text", "Restore v1 · Dec 5", "Save"}));
}

}
}
