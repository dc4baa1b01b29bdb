// The project page's widgets over a real page model (a route transport, a manual queue and an
// inline pool): loading and a failed load with "Try again" and the way back, the header's buttons
// by tab and busy state ("Run now" off while paused), the pause switch staying at the stored
// project after a failed save, the team rows with their live state kept by role, the goals tab's
// cards, and the tab bar driven by the keyboard.
#include "TessarontKit/projectpage/ProjectPageModel.h"
#include "TessarontScreens/controls/SheetHost.h"
#include "TessarontScreens/controls/TessarontButton.h"
#include "TessarontScreens/controls/TextChips.h"
#include "TessarontScreens/controls/TextLink.h"
#include "TessarontScreens/controls/ToggleSwitch.h"
#include "TessarontScreens/controls/Fonts.h"
#include "TessarontScreens/controls/FormField.h"
#include "TessarontScreens/controls/Segmented.h"
#include "TessarontScreens/projectpage/GoalsSheet.h"
#include "TessarontScreens/projectpage/GoalsTab.h"
#include "TessarontScreens/projectpage/ProjectHeader.h"
#include "TessarontScreens/projectpage/ProjectPageView.h"
#include "TessarontScreens/projectpage/ProjectTabs.h"
#include "TessarontScreens/projectpage/RoleSheet.h"
#include "TessarontScreens/projectpage/TeamTab.h"
#include "contracts/RecordCoding.h"
#include "tests/support/AccessibleReading.h"
#include "tests/support/OffscreenApplication.h"
#include "tests/support/ProjectPageSamples.h"
#include "tests/support/RouteTransport.h"
#include "tests/support/ScreenHarness.h"
#include "tests/support/TestPageContext.h"
#include "tests/support/WidgetChecks.h"

#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace tessaront {
namespace {

// Runs each test through the same loop: answer a route on the transport, act on a widget or the
// model, then read the widgets, the model's state or the requests sent. Two ways of waiting
// separate the stages. Processing Qt's events alone leaves a request under way, so loading and
// saving states can be read, while settle() brings its result in. The view is handed the model,
// the navigation and the sheet host from outside, which lets a test delete the view and build
// another over the same model.
class ProjectPageViewTest : public ::testing::Test, protected test::ScreenHarness, protected test::ApiHarness {
protected:
    // Opens the project in the navigation first, so that the way back has something to close. The
    // window is shown and made active because a child of a hidden window is never visible and
    // keyboard focus needs an active window; the visibility and focus checks below rest on both.
    ProjectPageViewTest() {
        page.navigation.openProject("p1");
        view = new ProjectPageView(model, {}, page.context);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(view);
        window.resize(1280, 800);
        window.show();
        QApplication::setActiveWindow(&window);
        QApplication::processEvents();
    }
    // Dismisses an open sheet while the model, page and window still exist, since the members are
    // destroyed only after this body has run.
    ~ProjectPageViewTest() override {
        sheets.dismiss();
        QApplication::processEvents();
    }
    // Sets the answer before start(), so the request finds it. A failed assertion here returns
    // from load() alone and not from the test that called it.
    void load(const Project& project = test::teamProject()) {
        transport->answer("GET /v1/projects/p1", 200, encode(project));
        model->start();
        settle();
        ASSERT_TRUE(view->showsProject());
    }
    ProjectHeader& header() const { return *view->header(); }

    QApplication& app = test::offscreenApplication(); // first: the widgets below need it
    // The id is the one in the routes and in the navigation call of the constructor. The queue,
    // pool and api() come from the base classes, which are built before any member.
    std::shared_ptr<ProjectPageModel> model = ProjectPageModel::create(
        "p1",
        ProjectRepository(api()),
        {queue, pool}, [] {});
    QWidget window;
    SheetHost sheets{window};
    // The clock stands still at 09:00 UTC, which makes relative times exact: a run started at
    // 08:58 reads "2 min ago" however long the test takes.
    test::TestPageContext page{
        {queue, pool}, sheets, WallClock::stopped(*parseTimestamp("2026-03-02T09:00:00Z"), *date::locate_zone("UTC"))};
    // Not an owner: once in the layout, the view is a child of the window and is deleted with it.
    // A test that deletes the view earlier has to set this pointer anew.
    ProjectPageView* view = nullptr;
    // The way back closes the project in the navigation.
    bool open() const { return page.navigation.state().openProject.has_value(); }
};

using ReadText = test::ReadElement;

std::vector<ReadText> readRow(QWidget& row) { return test::readInside(row); }
// Returns the first text of that name, or null if there is none. The pointer leads into the vector
// passed in, so callers keep that vector in a variable for as long as they use the result.
const ReadText* readNamed(const std::vector<ReadText>& texts, const QString& name) {
    auto found = std::find_if(texts.begin(), texts.end(), [&](const ReadText& text) { return text.name == name; });
    return found == texts.end() ? nullptr : &*found;
}

TEST_F(ProjectPageViewTest, LoadingThenAFailedLoadOffersTryAgainAndTheWayBack) {
    transport->answer("GET /v1/projects/p1", 404);
    model->start();
    // Runs Qt's events without settling, so the 404 has not reached the page and it still reads as
    // loading.
    QApplication::processEvents();
    EXPECT_FALSE(view->showsProject());
    EXPECT_EQ(view->statusText()->text(), QStringLiteral("Loading…"));
    EXPECT_FALSE(view->tryAgainButton()->isVisible());
    settle();
    EXPECT_EQ(view->statusText()->text(), QStringLiteral("The project is gone."));
    ASSERT_TRUE(view->tryAgainButton()->isVisible());
    ASSERT_TRUE(view->backToListLink()->isVisible());
    view->backToListLink()->click();
    EXPECT_FALSE(open());
    // The way back closed the project in the navigation but left this view and model in place. The
    // project is opened again so that the header's own link, tested at the end, has something to
    // close too.
    page.navigation.openProject("p1");
    // Takes the place of the 404 for the same route, so the second try succeeds on the same page.
    transport->answer("GET /v1/projects/p1", 200, encode(test::teamProject()));
    view->tryAgainButton()->click();
    settle();
    EXPECT_TRUE(view->showsProject());
    EXPECT_EQ(header().titleLabel()->text(), QStringLiteral("Acme App"));
    EXPECT_EQ(header().statusLabel()->text(), QStringLiteral("Get the first paying customers."));
    header().backLink()->click();
    EXPECT_FALSE(open());
}

TEST_F(ProjectPageViewTest, TheHeaderShowsEachTabsButtonsAndRunNowIsOffWhilePaused) {
    auto project = test::teamProject();
    load(project);
    EXPECT_TRUE(header().runNowButton()->isVisible());
    EXPECT_TRUE(header().runNowButton()->isEnabled());
    EXPECT_TRUE(header().addRoleButton()->isVisible());
    EXPECT_FALSE(header().editGoalsButton()->isVisible());

    // Each tab swaps the header's buttons. Checking that the previous tab's button is gone matters
    // as much as the new one's presence.
    model->selectTab(ProjectTab::goals);
    QApplication::processEvents();
    EXPECT_TRUE(header().editGoalsButton()->isVisible());
    EXPECT_FALSE(header().runNowButton()->isVisible());
    model->selectTab(ProjectTab::instructions);
    QApplication::processEvents();
    EXPECT_TRUE(header().versionHistoryButton()->isVisible());
    model->selectTab(ProjectTab::connections);
    QApplication::processEvents();
    EXPECT_TRUE(header().addConnectionButton()->isVisible());
    EXPECT_FALSE(header().versionHistoryButton()->isVisible());
    model->selectTab(ProjectTab::team);
    settle();

    // The stored project is what the server answers, so the reply carries the paused flag that the
    // switch shows after the save.
    auto paused = project;
    paused.paused = true;
    transport->answer("PUT /v1/projects/p1", 200, encode(paused));
    header().pauseSwitch()->click();
    // Leaves the save under way: the switch, "Run now" and the add button are all off at this
    // point.
    QApplication::processEvents();
    EXPECT_FALSE(header().pauseSwitch()->isEnabled()) << "the switch waits for its save";
    EXPECT_FALSE(header().runNowButton()->isEnabled());
    EXPECT_FALSE(header().addRoleButton()->isEnabled());
    settle();
    EXPECT_TRUE(header().pauseSwitch()->isChecked());
    EXPECT_EQ(header().statusLabel()->text(), QStringLiteral("Paused by you"));
    EXPECT_FALSE(header().runNowButton()->isEnabled()) << "a paused project runs nothing";
    // Shows the two causes apart: both buttons were off during the save, but the end of the save
    // gives back only this one, while the pause keeps "Run now" off.
    EXPECT_TRUE(header().addRoleButton()->isEnabled());
}

TEST_F(ProjectPageViewTest, AFailedPauseLeavesTheSwitchAtTheStoredStateAndSaysWhy) {
    load();
    // The project was loaded unpaused, so the click asks for a pause that the 503 refuses. The
    // switch has to end unchecked, at the state last stored, with the reason shown beside it.
    transport->answer("PUT /v1/projects/p1", 503);
    header().pauseSwitch()->click();
    settle();
    EXPECT_FALSE(header().pauseSwitch()->isChecked());
    ASSERT_TRUE(view->messageLabel()->isVisible());
    EXPECT_EQ(view->messageLabel()->text(), QStringLiteral("Tessaront is not answering. Try again."));
}

TEST_F(ProjectPageViewTest, TeamRowsShowTheirLiveStateAndAreKeptByRole) {
    load();
    auto running = test::activityIn("analyst", "running");
    running.current = CurrentRun{"j1", RunTrigger::schedule, "2026-03-02T08:58:00Z"};
    // Has the role of a row on this page but belongs to another project. Matching entries by role
    // alone would show its failure on the developer's row.
    auto other = test::activityIn("developer", "failed", "another-project");
    view->setActivity({running, other, test::activityIn("pm", "queued")});
    auto* team = view->teamTab();
    ASSERT_EQ(team->rowCount(), 3);
    // Keeps the row's address to compare after the activity changes; a rebuilt row would have lost
    // its focus.
    auto* analystRow = team->row("analyst");
    // These texts go by column: title, schedule, autonomy, status and last run. An empty column
    // keeps its place, so index 3 is the status even where there is none, unlike in the list read
    // by readRow().
    auto analyst = team->rowTexts("analyst");
    EXPECT_EQ(analyst[0], QStringLiteral("Analyst"));
    EXPECT_EQ(analyst[1], QStringLiteral("Daily 07:30"));
    EXPECT_EQ(analyst[2], QStringLiteral("A1"));
    EXPECT_EQ(analyst[3], QStringLiteral("Running"));
    EXPECT_TRUE(analyst[4].startsWith(QStringLiteral("Started 2 min ago"))) << analyst[4].toStdString();
    auto developer = team->rowTexts("developer");
    EXPECT_EQ(developer[1], QStringLiteral("On bug_report, signup"));
    EXPECT_EQ(developer[3], QString()) << "another project's entry is not this row's";
    EXPECT_EQ(team->rowTexts("pm")[2], QStringLiteral("A0"));
    EXPECT_EQ(team->rowTexts("pm")[3], QStringLiteral("Waiting"));
    // With no entries left the status has to become empty again instead of keeping "Running".
    view->setActivity({});
    EXPECT_EQ(team->row("analyst"), analystRow) << "a change updates the row in place";
    EXPECT_EQ(team->rowTexts("analyst")[3], QString());
}

// A last run's line too long for its column shows two lines at most, the second cut, and never a
// part of a third; assistive technology still gets the whole line.
TEST_F(ProjectPageViewTest, ALongLastRunLineKeepsToTwoLines) {
    load();
    auto waiting = test::activityIn("analyst", "needs_you");
    std::string title = "Rewrote the onboarding emails for every plan and language the shop sells in, checked each link";
    waiting.lastRun = LastRun{"j1", "2026-03-02T08:00:00Z", JournalStatus::needsYou, title};
    view->setActivity({waiting});
    settle();
    auto line = view->teamTab()->rowTexts("analyst")[4];
    // The row's text holds the full title although the drawing is cut, and the accessible element
    // is then looked up by that full text.
    ASSERT_TRUE(line.endsWith(QString::fromStdString(title))) << line.toStdString();
    auto* row = view->teamTab()->row("analyst");
    auto texts = readRow(*row);
    auto* read = readNamed(texts, line);
    ASSERT_NE(read, nullptr);
    // The accessible rectangle is in screen coordinates. Mapping it into the row lets the same
    // numbers address pixels of the row's grabbed picture further down.
    QRect shown(row->mapFromGlobal(read->rect.topLeft()), read->rect.size());
    QFontMetrics metrics(Fonts::caption());
    // Whole-number division counts full lines: with a font height of 15, a shown height from 30 to
    // 44 gives 2.
    int lines = shown.height() / metrics.height();
    EXPECT_EQ(lines, 2) << "height " << shown.height();
    // The count above would let almost a third line through, so this bound limits the height to
    // two line spacings and two pixels of rounding.
    EXPECT_LE(shown.height(), 2 * metrics.lineSpacing() + 2);
    // A line pushed up and cut at the top leaves ink in the line's first rows of pixels.
    auto picture = row->grab().toImage();
    // The top right corner of the label serves as the bare background, so it has to be free of ink
    // itself.
    auto background = picture.pixel(shown.right(), shown.top());
    int inked = 0;
    // Scans the top two pixel rows over the label's full width; each pixel that differs from the
    // background adds one, so even a faint edge of a letter fails the test.
    for (int y = shown.top(); y < shown.top() + 2; ++y)
        for (int x = shown.left(); x <= shown.right(); ++x)
            inked += picture.pixel(x, y) != background;
    EXPECT_EQ(inked, 0) << "the first line is cut at its top";
}

// A row reads as the push button it is, named by the role's title and described by the rest,
// holding each of its texts as a label (the status as its chip), in reading order; pressing it
// opens the role. A role without an activity entry has no status and keeps its columns under the
// headings.
TEST_F(ProjectPageViewTest, ARowReadsAsItsTextsInsideAPushButtonAndKeepsItsColumns) {
    load();
    auto queued = test::activityIn("developer", "queued");
    // The trigger supplies the words "Webhook event" in the last column, next to the "Waiting"
    // status that comes from the entry's state.
    queued.queued = QueuedRun{RunTrigger::event, "2026-03-02T08:58:00Z"};
    view->setActivity({queued});
    settle();
    auto* team = view->teamTab();
    using Role = QAccessible::Role;
    struct Case {
        const char* role;
        QString description;
        std::vector<ReadText> texts;
    };
    // The developer has six texts and the analyst five: without an entry there is no status chip,
    // but the last run's label stays, empty. The description leaves out empty columns together
    // with their separators, so the analyst's ends at "A1". Rectangles stay empty here because
    // positions are checked on their own below.
    const Case cases[] = {
        {"developer",
         QStringLiteral("On bug_report, signup \u00B7 A2 \u00B7 Waiting \u00B7 In queue \u00B7 Webhook event"),
         {{Role::StaticText, QStringLiteral("Developer"), {}},
          {Role::StaticText, QStringLiteral("Code changes and pull requests"), {}},
          {Role::StaticText, QStringLiteral("On bug_report, signup"), {}},
          {Role::StaticText, QStringLiteral("A2"), {}},
          {Role::Client, QStringLiteral("Waiting"), {}},
          {Role::StaticText, QStringLiteral("In queue \u00B7 Webhook event"), {}}}},
        {"analyst",
         QStringLiteral("Daily 07:30 \u00B7 A1"),
         {{Role::StaticText, QStringLiteral("Analyst"), {}},
          {Role::StaticText, QStringLiteral("Metrics, funnel, anomalies"), {}},
          {Role::StaticText, QStringLiteral("Daily 07:30"), {}},
          {Role::StaticText, QStringLiteral("A1"), {}},
          {Role::StaticText, QString(), {}}}},
    };
    // Takes the left edges in the team tab's coordinates, the same ones the row's texts are mapped
    // to, so the two compare directly.
    std::vector<int> headings;
    for (auto title : {"ROLE", "SCHEDULE", "AUTONOMY", "STATUS", "LAST RUN"}) {
        auto* heading = test::named<QLabel>(*team, QString::fromLatin1(title));
        ASSERT_NE(heading, nullptr) << title;
        headings.push_back(heading->mapTo(team, QPoint(0, 0)).x());
    }
    for (const auto& each : cases) {
        SCOPED_TRACE(each.role);
        auto* row = team->row(each.role);
        auto* button = QAccessible::queryAccessibleInterface(row);
        EXPECT_EQ(button->role(), Role::PushButton);
        EXPECT_EQ(button->text(QAccessible::Name), each.texts.front().name);
        EXPECT_EQ(button->text(QAccessible::Description), each.description);
        EXPECT_TRUE(button->state().focusable);
        auto texts = readRow(*row);
        EXPECT_EQ(texts, each.texts);
        // Title, schedule, autonomy and last run start where their headings do.
        auto columnOf = [&](const ReadText& text) { return team->mapFromGlobal(text.rect.topLeft()).x(); };
        // Pairs an index in the row's texts with one in the headings. Text 1 is the line under the
        // title and has no heading, so schedule is text 2 under heading 1. The last run is counted
        // from the end, as it is text 5 with a status chip and text 4 without; the status column
        // is not compared.
        const std::pair<std::size_t, std::size_t> underHeadings[] = {{0, 0}, {2, 1}, {3, 2}, {texts.size() - 1, 4}};
        for (const auto& [text, heading] : underHeadings) {
            // Stops before the index is used if the row gave fewer texts than expected.
            ASSERT_LT(text, texts.size());
            EXPECT_EQ(columnOf(texts[text]), headings[heading]) << texts[text].name.toStdString();
        }
    }

    auto* analyst = QAccessible::queryAccessibleInterface(team->row("analyst"));
    ASSERT_TRUE(analyst->actionInterface());
    analyst->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // A press through the accessible interface may arrive by way of the event loop, so the form is
    // waited for, five seconds at most.
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->state().roleForm.has_value(); }, 5000));
    EXPECT_EQ(model->state().roleForm->role, "analyst");
}

TEST_F(ProjectPageViewTest, AProjectWithoutRolesInvitesTheFirstAndCannotRun) {
    auto project = test::teamProject();
    // Clears the optional list itself. The project is loaded, idle and not paused, so the missing
    // roles are the one thing left that keeps "Run now" off.
    project.roles.reset();
    load(project);
    EXPECT_TRUE(view->teamTab()->emptyLabel()->isVisible());
    EXPECT_FALSE(header().runNowButton()->isEnabled());
    EXPECT_TRUE(header().addRoleButton()->isEnabled());
}

TEST_F(ProjectPageViewTest, TheGoalsTabShowsEveryCardWithItsFallbacks) {
    load();
    model->selectTab(ProjectTab::goals);
    QApplication::processEvents();
    auto* goals = view->goalsTab();
    ASSERT_EQ(view->shownTab(), goals);
    EXPECT_EQ(goals->goalLabel()->text(), QStringLiteral("Get the first paying customers."));
    EXPECT_TRUE(goals->northStarCard()->isVisible());
    EXPECT_EQ(goals->detailsLabel()->text(), QStringLiteral("target 10 · by 2027-03-01"));
    EXPECT_EQ(goals->reservedChips()->items(), (QStringList{"Prices", "Hiring"}));
    EXPECT_EQ(goals->runsPerDayLabel()->text(), QStringLiteral("30"));
    EXPECT_EQ(goals->parallelRunsLabel()->text(), QStringLiteral("2"));

    // Each field takes its fallback on its own: with the limits {none, 3} the runs per day show 20
    // while the parallel runs show the given 3. The reserved list is set but empty, and shows the
    // "nothing reserved" label.
    Project bare = test::teamProject();
    bare.goals.reset();
    bare.reservedForHuman = std::vector<std::string>{};
    bare.limits = ProjectLimits{std::nullopt, 3};
    bare.repositoryPath.reset();
    // Renders straight into the tab, past the model, which still holds the full project; nothing
    // may make the page render again before the checks are done.
    goals->render(bare);
    EXPECT_EQ(goals->goalLabel()->text(), QStringLiteral("No goal yet."));
    EXPECT_FALSE(goals->northStarCard()->isVisible());
    EXPECT_TRUE(goals->nothingReservedLabel()->isVisible());
    EXPECT_EQ(goals->runsPerDayLabel()->text(), QStringLiteral("20"));
    EXPECT_EQ(goals->parallelRunsLabel()->text(), QStringLiteral("3"));
    EXPECT_EQ(goals->repositoryLabel()->text(), QStringLiteral("Not set"));
}

TEST_F(ProjectPageViewTest, TheTabBarWorksByKeyboard) {
    load();
    auto* tabs = view->tabs();
    // The segments stand in the order team, goals, instructions, connections, so index 1 selects
    // goals and index 3 connections.
    tabs->segment(0)->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    // Sent to whichever widget holds the focus, so the next line proves that Tab steps between
    // segments instead of leaving the bar.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), tabs->segment(1));
    QTest::keyClick(tabs->segment(1), Qt::Key_Space);
    QApplication::processEvents();
    EXPECT_EQ(model->state().tab, ProjectTab::goals);
    EXPECT_EQ(tabs->selected(), 1);
    tabs->segment(3)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(tabs->segment(3), Qt::Key_Return);
    settle();
    EXPECT_EQ(model->state().tab, ProjectTab::connections);
    EXPECT_EQ(tabs->selected(), 3);
}

TEST_F(ProjectPageViewTest, EveryTabStopOfTheLoadedPageShowsItsFocus) {
    // Loading first matters: before it the page shows its status text in place of the project, and
    // the project's controls would not be among the tab stops.
    load();
    test::expectEveryTabStopShowsFocus(window, 30);
}


// Beside the sidebar of a window at its least size (960x600), every tab keeps what it shows
// inside the page: the team's columns give way in proportion and still line up under their
// headings, the instructions share the row with the message column, and long words wrap or are cut.
TEST_F(ProjectPageViewTest, EveryTabFitsThePageOfTheLeastWindow) {
    constexpr int room = test::leastPageWidth;
    auto project = test::teamProject();
    project.goals->at(0).text = "Get the first paying customers, in the shop and at the market, before the summer";
    load(project);
    auto running = test::activityIn("analyst", "running");
    running.current = CurrentRun{"j1", RunTrigger::schedule, "2026-03-02T08:58:00Z"};
    // The file name has no space to break at, which makes it the hard case for the last run's
    // column.
    running.current->step = JobStep{JobStepKind("reading"), "metrics/funnel_by_week_and_channel.sql"};
    view->setActivity({running, test::activityIn("developer", "needs_you"), test::activityIn("pm", "queued")});
    // The instructions tab shows both lists, so both routes are answered before the loop below
    // selects it.
    transport->answer("GET /v1/projects/p1/instructions", 200,
                      encode(InstructionList{{{"project", "Keep every change small. Never touch billing without asking.",
                                               3, "2026-03-01T10:00:00Z"},
                                              {"developer", "Small pull requests, with tests, and a line in the changelog.",
                                               1, "2026-02-20T10:00:00Z"}}}));
    transport->answer("GET /v1/projects/p1/messages", 200, encode(TeamMessageList{}));
    window.resize(room, 600);
    QApplication::processEvents();
    // A layout keeps a top-level window from shrinking below its least size. A page that needs
    // more room would widen the window instead of sticking out, and the checks below would then
    // measure a wider page than intended.
    EXPECT_LE(window.minimumSizeHint().width(), room);

    for (auto tab : {ProjectTab::team, ProjectTab::goals, ProjectTab::instructions, ProjectTab::connections}) {
        SCOPED_TRACE(int(tab));
        model->selectTab(tab);
        settle();
        // Asked again for each tab, as the least width can change with the content shown.
        EXPECT_LE(view->minimumSizeHint().width(), room);
        auto out = test::stickingOut(window);
        EXPECT_TRUE(out.isEmpty()) << out.join(QStringLiteral("\n")).toStdString();
    }

    // The team's rows line up under the headings, each heading whole.
    model->selectTab(ProjectTab::team);
    settle();
    auto* team = view->teamTab();
    std::vector<QLabel*> headings;
    for (auto title : {"ROLE", "SCHEDULE", "AUTONOMY", "STATUS", "LAST RUN"}) {
        headings.push_back(test::named<QLabel>(*team, QString::fromLatin1(title)));
        ASSERT_NE(headings.back(), nullptr) << title;
        // A heading at least as wide as its size hint has room for its whole word.
        EXPECT_GE(headings.back()->width(), headings.back()->sizeHint().width()) << title;
    }
    auto* row = team->row("analyst");
    auto columnOf = [&](const QRect& shown) { return team->mapFromGlobal(shown.topLeft()).x(); };
    auto texts = team->rowTexts("analyst");
    auto read = readRow(*row);
    // Here both indices are columns, since rowTexts() has one entry per column; the status at
    // index 3 is again left out.
    const std::pair<int, QString> underHeadings[] = {{0, texts[0]}, {1, texts[1]}, {2, texts[2]}, {4, texts[4]}};
    for (const auto& [heading, text] : underHeadings) {
        // Looked up by its words, because the row's accessible list also holds the line under the
        // title and its positions do not match the columns.
        auto* words = readNamed(read, text);
        ASSERT_NE(words, nullptr) << text.toStdString();
        // The rectangle without a size only carries the heading's top left corner, so that both
        // sides go through the same mapping from the screen.
        EXPECT_EQ(columnOf(words->rect), columnOf(QRect(headings[std::size_t(heading)]->mapToGlobal(QPoint(0, 0)), QSize())))
            << text.toStdString();
    }
    // Every text whole inside its row.
    QRect bounds(row->mapToGlobal(QPoint(0, 0)), row->size());
    // Both rectangles are in screen coordinates, so no mapping is needed to compare them.
    for (const auto& words : read)
        EXPECT_TRUE(bounds.contains(words.rect)) << words.name.toStdString();
}

TEST_F(ProjectPageViewTest, TheRoleSheetAddsByReturnIsInertWhileSavingAndClosesByEscape) {
    load();
    header().addRoleButton()->click();
    QApplication::processEvents();
    auto* sheet = view->roleSheet();
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(sheets.dialog());
    EXPECT_TRUE(sheet->adding());
    EXPECT_EQ(sheet->rolePicker()->accessibleName(), QStringLiteral("Role: Researcher · Market, competitors, users"));
    EXPECT_FALSE(sheet->removeButton());
    // The segment's index is the autonomy level: a new role starts at A1, and the developer's
    // sheet below, at A2, selects 2.
    EXPECT_EQ(sheet->autonomyPicker()->selected(), 1);
    // Choosing another role from the menu and typing a schedule go into the page's form.
    auto actions = sheet->roleMenu()->actions();
    ASSERT_EQ(actions.size(), 6); // the nine library roles less the team's three
    actions[0]->trigger();
    QTest::keyClicks(sheet->scheduleField()->editor(), "daily 06:00");
    QApplication::processEvents();
    ASSERT_TRUE(model->state().roleForm);
    EXPECT_EQ(model->state().roleForm->every, "daily 06:00");
    sheet->executorPicker()->segment(1)->click();
    EXPECT_EQ(model->state().roleForm->executor, Executor::codex);

    transport->answer("PUT /v1/projects/p1", 200, encode(test::teamProject()));
    // The key goes to the dialog itself, so no button or field has to hold the focus for Return to
    // save.
    QTest::keyClick(sheets.dialog(), Qt::Key_Return);
    // Processes events without settling: the save has to be still under way for the inert sheet
    // and the refused Escape to be seen.
    QApplication::processEvents();
    ASSERT_TRUE(model->state().busy());
    EXPECT_FALSE(sheet->isEnabled()) << "the sheet is inert while it saves";
    EXPECT_EQ(sheet->primaryButton()->text(), QStringLiteral("Saving…"));
    QTest::keyClick(sheets.dialog(), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_TRUE(sheets.dialog()) << "Escape does not cancel a save under way";
    // The answer is the team without the new role, and the sheet closes all the same: it goes by
    // the save's success and not by finding the role in the reply.
    settle();
    EXPECT_FALSE(sheets.dialog()) << "the successful save closed the sheet";
    EXPECT_FALSE(model->state().roleForm);
    EXPECT_EQ(transport->sent().back().route, "PUT /v1/projects/p1");

    // Editing a row: its title, Remove at the left, Escape closes and drops the form.
    view->teamTab()->row("developer")->click();
    QApplication::processEvents();
    // The first sheet went with its dialog, so the pointer is fetched anew. Editing has no role
    // picker, as the row already fixes the role, and offers Remove, which adding does not.
    sheet = view->roleSheet();
    ASSERT_TRUE(sheet);
    EXPECT_FALSE(sheet->rolePicker());
    ASSERT_TRUE(sheet->removeButton());
    EXPECT_EQ(sheet->primaryButton()->text(), QStringLiteral("Save"));
    EXPECT_EQ(sheet->autonomyPicker()->selected(), 2);
    QTest::keyClick(sheets.dialog(), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_FALSE(sheets.dialog());
    // Escape has to clear the model's form as well, because a form left there would bring the
    // sheet back with the next view.
    EXPECT_FALSE(model->state().roleForm);
}

// The page's view goes while its model lives on (an action of the page still runs): the sheet
// goes with the view, and the page shown again shows the sheet its model still asks for.
TEST_F(ProjectPageViewTest, TheSheetGoesWithItsViewAndComesBackWithTheModelsForm) {
    load();
    EXPECT_TRUE(model->onScreen());
    header().addRoleButton()->click();
    QApplication::processEvents();
    ASSERT_TRUE(sheets.dialog());
    delete view;
    view = nullptr;
    QApplication::processEvents();
    // Processing events does not by itself carry out deletions put off with deleteLater(), so they
    // are sent explicitly before the dialog is checked.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(sheets.dialog()) << "no sheet outlives the page it was opened over";
    EXPECT_TRUE(model->state().roleForm) << "the view's end is no dismissal of the form";
    EXPECT_FALSE(model->onScreen());

    // The new view is given the same model and finds its role form still set, from which it opens
    // the sheet without a click.
    view = new ProjectPageView(model, {}, page.context);
    window.layout()->addWidget(view);
    view->show();
    QApplication::processEvents();
    EXPECT_TRUE(model->onScreen());
    ASSERT_TRUE(view->roleSheet());
    EXPECT_TRUE(view->roleSheet()->adding());
    window.hide();
    EXPECT_FALSE(model->onScreen()) << "hidden with the window";
}

TEST_F(ProjectPageViewTest, TheGoalsSheetKeepsItsWordsOnARefusalAndSavesByReturn) {
    load();
    model->selectTab(ProjectTab::goals);
    QApplication::processEvents();
    header().editGoalsButton()->click();
    QApplication::processEvents();
    auto* sheet = view->goalsSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->nameField()->text(), QStringLiteral("Acme App"));
    EXPECT_EQ(sheet->targetField()->text(), QStringLiteral("10"));
    // An item with spaces around it goes in trimmed; one already there changes nothing.
    QTest::keyClicks(sheet->addingField()->editor(), "  Refunds  ");
    // The button goes by the trimmed text: it is on for "  Refunds  " and, further down, off for
    // three spaces.
    ASSERT_TRUE(sheet->addButton()->isEnabled());
    sheet->addButton()->click();
    EXPECT_EQ(model->state().goalsForm->reserved, (std::vector<std::string>{"Prices", "Hiring", "Refunds"}));
    EXPECT_EQ(sheet->addingField()->text(), QString());
    QTest::keyClicks(sheet->addingField()->editor(), "Prices");
    sheet->addButton()->click();
    // "Prices" was on the list from the start, so the count stays at three.
    EXPECT_EQ(model->state().goalsForm->reserved.size(), 3u);
    QTest::keyClicks(sheet->addingField()->editor(), "   ");
    EXPECT_FALSE(sheet->addButton()->isEnabled());
    // Removes "Prices", the first chip. That also makes it a new item again for the Return check
    // that follows, where a duplicate would have changed nothing.
    sheet->reservedChips()->removeButton(0)->click();
    EXPECT_EQ(model->state().goalsForm->reserved, (std::vector<std::string>{"Hiring", "Refunds"}));
    // Return in the item field adds the item: it neither saves nor drops what was typed.
    auto sentBefore = transport->sent().size();
    sheet->addingField()->editor()->setFocus();
    QTest::keyClicks(sheet->addingField()->editor(), "Prices");
    QTest::keyClick(sheet->addingField()->editor(), Qt::Key_Return);
    QApplication::processEvents();
    ASSERT_EQ(model->state().goalsForm->reserved, (std::vector<std::string>{"Hiring", "Refunds", "Prices"}));
    EXPECT_EQ(sheet->addingField()->text(), QString());
    EXPECT_TRUE(sheets.dialog());
    // Return here could also have reached the sheet's save; the unchanged number of requests shows
    // that it did not.
    EXPECT_EQ(transport->sent().size(), sentBefore);
    // Takes "Prices" out again, leaving the two items that the saved body is compared with at the
    // end.
    sheet->reservedChips()->removeButton(2)->click();
    EXPECT_EQ(model->state().goalsForm->reserved, (std::vector<std::string>{"Hiring", "Refunds"}));

    auto* target = static_cast<QLineEdit*>(sheet->targetField()->editor());
    // Selects the old text so that typing replaces it; otherwise the keys would be added to the
    // "10" already in the field.
    target->selectAll();
    QTest::keyClicks(target, "ten");
    // "ten" is refused with a message, and the sheet stays open to be corrected and saved by a
    // second Return.
    QTest::keyClick(sheets.dialog(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(sheet->errorLabel()->text(), QStringLiteral("The target is a number."));
    EXPECT_TRUE(sheets.dialog());
    target->selectAll();
    QTest::keyClicks(target, "12");
    transport->answer("PUT /v1/projects/p1", 200, encode(test::teamProject()));
    QTest::keyClick(sheets.dialog(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_FALSE(sheet->isEnabled());
    settle();
    EXPECT_FALSE(sheets.dialog());
    auto body = transport->sent().back().body;
    // The comma after the number is part of the check: it rules out a longer number such as 120,
    // and the missing quotes rule out a target sent as text.
    EXPECT_NE(body.find(R"("target":12,)"), std::string::npos) << body;
    // Includes the closing bracket, so an extra item at the end or another order would fail.
    EXPECT_NE(body.find(R"("reservedForHuman":["Hiring","Refunds"])"), std::string::npos) << body;
}

}
}
