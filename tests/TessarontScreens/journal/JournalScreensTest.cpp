// The journal and summary screens over real models (a route transport, a manual queue and an
// inline pool): day headers and rows, the current entry and its detail, the tabs and menus
// changing the query, the more line asking for one page, links opened only as the rule allows,
// the status lines; the summary's cards, one answer per press with the row disabled meanwhile,
// and the hypothesis sheet's edits, Approve, Return and Escape.
#include "TessarontKit/inbox/InboxModel.h"
#include "TessarontKit/journal/JournalModel.h"
#include "TessarontScreens/controls/FormField.h"
#include "TessarontScreens/controls/MenuButton.h"
#include "TessarontScreens/controls/Segmented.h"
#include "TessarontScreens/controls/SheetHost.h"
#include "TessarontScreens/controls/TessarontButton.h"
#include "TessarontScreens/journal/JournalDetailView.h"
#include "TessarontScreens/journal/JournalRows.h"
#include "TessarontScreens/journal/JournalView.h"
#include "TessarontScreens/summary/HypothesisSheet.h"
#include "TessarontScreens/summary/SummaryView.h"
#include "tests/support/TestPageContext.h"
#include "TessarontKit/summary/SummaryModel.h"
#include "contracts/RecordCoding.h"
#include "foundation/time/ISO8601.h"
#include "tests/support/FakeJournalCloud.h"
#include "tests/support/InboxSamples.h"
#include "tests/support/JournalSamples.h"
#include "tests/support/OffscreenApplication.h"
#include "tests/support/ScreenHarness.h"
#include "tests/support/WidgetChecks.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>

namespace tessaront {
namespace {

using test::named;

// Encodes a journal page as the body of a faked answer. A `next` cursor makes the list end in a
// more line; without one the given entries are all there is.
std::string pageOf(std::vector<JournalEntry> entries, std::optional<std::string> next = std::nullopt) {
    return encode(JournalPage{std::move(entries), std::move(next)});
}

// The harness bases supply the transport, queue, pool and `settle()` the tests share. As bases
// they are built before the members of the derived fixtures and destroyed after them, so models
// holding the queue and pool go first.
class ScreensTest : public ::testing::Test, protected test::ScreenHarness, protected test::ApiHarness {
protected:
    // Runs before the members of a derived fixture are built. Those include a QWidget, and Qt
    // needs an application object before the first widget is made.
    ScreensTest() { test::offscreenApplication(); }

};

class JournalScreensTest : public ScreensTest {
protected:
    // Seeds two projects straight into the inbox model, so the project and role menus have entries
    // without a request. Both projects have the developer role, which lets a test see that a
    // shared role is listed once.
    JournalScreensTest() {
        auto shop = test::project("p1", "Shop");
        shop.roles = std::vector<RoleAssignment>{{"analyst"}, {"developer"}};
        auto atlas = test::project("p2", "Atlas");
        atlas.roles = std::vector<RoleAssignment>{{"developer"}, {"pm"}};
        inbox->seed(InboxState({}, {shop, atlas}));
        view = new JournalView(model, inbox, page.context);
        // A layout made on the window reparents what is added to it, so the window owns `view` and
        // deletes it.
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(view);
        // At this width the tabs and the menus share one row; a later test relies on that before
        // it narrows the window.
        window.resize(1039, 800);
    }
    // The answer is registered before the window is shown, so the first load finds it. Answers for
    // follow-up requests must be registered before this call too, because `settle()` may already
    // send them.
    void showWith(std::vector<JournalEntry> entries, std::optional<std::string> next = std::nullopt) {
        transport->answer("GET /v1/journal", 200, pageOf(std::move(entries), std::move(next)));
        window.show();
        QApplication::processEvents();
        settle();
    }
    // Flattens the rows to strings: an entry becomes its id after two blanks, and any other row (a
    // day header, an error line) its own text. The blanks keep the two apart in the expected
    // lists.
    std::vector<std::string> rowTexts() const {
        std::vector<std::string> texts;
        for (const auto& row : view->rows().cards())
            texts.push_back(row.kind == JournalRow::Kind::entry ? "  " + row.entry()->id : row.text);
        return texts;
    }

    // Declared before the window, so the models are destroyed after it and after the view inside
    // it.
    std::shared_ptr<JournalModel> model = JournalModel::create(ProjectRepository(api()), {queue, pool}, [] {});
    std::shared_ptr<InboxModel> inbox = InboxModel::create(InboxRepository(api()), {queue, pool}, [] {});
    // The window comes before `sheets`, and `sheets` before `page`, because each is handed to the
    // next one's constructor.
    QWidget window;
    SheetHost sheets{window};
    // The clock stands at noon UTC on Wednesday 4 March 2026, which fixes the day headers: entries
    // of 4 March fall under TODAY, those of 3 March under YESTERDAY.
    test::TestPageContext page{
        {queue, pool}, sheets, WallClock::stopped(*ISO8601::parse("2026-03-04T12:00:00Z"), *date::locate_zone("UTC"))};
    JournalView* view = nullptr;
};

TEST_F(JournalScreensTest, ShowingLoadsTheFirstPageIntoDaySections) {
    // The words are there before the window has been shown, so the screen never starts out blank.
    EXPECT_EQ(view->statusLine()->text().toStdString(), "Loading\u2026");
    showWith(test::sampleJournal());
    EXPECT_EQ(count("GET /v1/journal"), 1);
    EXPECT_FALSE(view->statusLine()->isVisible());
    // Nine rows of entries and headers follow in display order. The first two days are named
    // relative to the stopped clock; the older one gets its weekday and date.
    EXPECT_EQ(rowTexts(), (std::vector<std::string>{"TODAY", "  run-funnel", "  run-fix", "  dec-merge", "YESTERDAY",
                                                    "  run-newsletter", "  dec-discount", "SUN 1 MAR", "  run-scrape"}));
    // Nothing selected: the first entry is current and shown in full.
    ASSERT_TRUE(view->detail()->shown());
    EXPECT_EQ(view->detail()->shown()->id, "run-funnel");
    // Index 1, because index 0 is the TODAY header. Row indexes count headers as well as entries.
    EXPECT_TRUE(view->rows().cards()[1].current);
    EXPECT_TRUE(named<QLabel>(*view->detail(), "Trigger: Schedule \u00B7 Mondays 09:00"));
    EXPECT_TRUE(named<QAbstractButton>(*view->detail(), "signups: 41"));
    EXPECT_TRUE(named<QAbstractButton>(*view->detail(), "conversion: 2.5 %"));

    // A click on a row selects its entry; the detail follows.
    auto rect = view->list()->visualRect(view->rows().index(3));
    // Row 3 is dec-merge: TODAY, run-funnel and run-fix take rows 0 to 2. The click goes to the
    // viewport, since that is the widget of an item view that receives mouse events.
    QTest::mouseClick(view->list()->viewport(), Qt::LeftButton, {}, rect.center());
    settle();
    EXPECT_EQ(model->state().selected, "dec-merge");
    EXPECT_EQ(view->detail()->shown()->id, "dec-merge");
    EXPECT_TRUE(named<QLabel>(*view->detail(), "Merge the pricing change?"));
    EXPECT_TRUE(named<QAbstractButton>(*view->detail(), "Wait for QA \u00B7 can be undone"));
    EXPECT_FALSE(view->rows().cards()[1].current);
    // The arrow keys step over the day headers.
    view->list()->setFocus();
    // Down from row 3 would land on row 4, the YESTERDAY header, which cannot be selected; the
    // selection moves on to row 5, run-newsletter.
    QTest::keyClick(view->list(), Qt::Key_Down);
    settle();
    EXPECT_EQ(model->state().selected, "run-newsletter");
}

TEST_F(JournalScreensTest, TabsAndMenusChangeTheQuery) {
    showWith(test::sampleJournal());
    // Answers are keyed by the whole request line, so the counts below also check which parameters
    // are sent and in what order.
    transport->answer("GET /v1/journal?kind=decisions", 200, pageOf({}));
    view->tabs()->segment(2)->click();
    settle();
    EXPECT_EQ(count("GET /v1/journal?kind=decisions"), 1);
    EXPECT_EQ(view->statusLine()->text().toStdString(),
              "Nothing here yet. Every run and every answer you give lands in the journal, with what backs it.");
    EXPECT_EQ(view->tabs()->selected(), 2);

    EXPECT_EQ(view->projectMenu()->entries(), (QStringList{"All projects", "Shop", "Atlas"}));
    // Developer belongs to both projects and appears once. The entry that clears the filter stands
    // first, so the roles start at index 1.
    EXPECT_EQ(view->roleMenu()->entries(), (QStringList{"All roles", "Analyst", "Developer", "PM"}));
    transport->answer("GET /v1/journal?kind=decisions&projectId=p2", 200, pageOf({}));
    // Menu actions follow the order of `entries()`: 0 clears the filter, 1 is Shop, 2 is Atlas.
    view->projectMenu()->menu()->actions()[2]->trigger();
    settle();
    // The tab's `kind` is still in the query: each filter is added to those already chosen.
    EXPECT_EQ(count("GET /v1/journal?kind=decisions&projectId=p2"), 1);
    EXPECT_EQ(view->projectMenu()->text().toStdString(), "Atlas");
    transport->answer("GET /v1/journal?kind=decisions&projectId=p2&role=pm", 200, pageOf({}));
    view->roleMenu()->menu()->actions()[3]->trigger();
    settle();
    EXPECT_EQ(count("GET /v1/journal?kind=decisions&projectId=p2&role=pm"), 1);
    EXPECT_EQ(view->roleMenu()->text().toStdString(), "PM");
    // The same choice again changes nothing.
    view->roleMenu()->menu()->actions()[3]->trigger();
    settle();
    EXPECT_EQ(count("GET /v1/journal?kind=decisions&projectId=p2&role=pm"), 1);
    // Clearing the project drops only `projectId`; the kind and the role stay.
    transport->answer("GET /v1/journal?kind=decisions&role=pm", 200, pageOf({}));
    view->projectMenu()->menu()->actions()[0]->trigger();
    settle();
    EXPECT_EQ(count("GET /v1/journal?kind=decisions&role=pm"), 1);
    EXPECT_EQ(view->projectMenu()->text().toStdString(), "All projects");
}

TEST_F(JournalScreensTest, ScrollingToTheEndAsksForExactlyOneMorePage) {
    // Thirty rows are taller than the 800 pixel window, so the more line starts out of view.
    std::vector<JournalEntry> first;
    for (int i = 0; i < 30; ++i)
        first.push_back(test::runEntry("a" + std::to_string(i), "2026-03-04T09:00:00Z"));
    showWith(first, "after/a29");
    // The cursor "after/a29" goes back as given, with its slash percent-encoded as %2F.
    EXPECT_EQ(count("GET /v1/journal?before=after%2Fa29"), 0) << "the more line is below the fold";
    std::vector<JournalEntry> second;
    for (int i = 0; i < 30; ++i)
        second.push_back(test::runEntry("b" + std::to_string(i), "2026-03-03T09:00:00Z"));
    // The second page has a cursor of its own, so a more line exists again after it. Without that,
    // the check for a single page would pass trivially.
    transport->answer("GET /v1/journal?before=after%2Fa29", 200, pageOf(second, "after/b29"));
    auto* bar = view->list()->verticalScrollBar();
    // The bottom of the scroll range brings the more line into view, and that alone triggers the
    // request; nothing is clicked.
    bar->setValue(bar->maximum());
    settle();
    EXPECT_EQ(count("GET /v1/journal?before=after%2Fa29"), 1);
    EXPECT_EQ(count("GET /v1/journal?before=after%2Fb29"), 0) << "the next page pushed the line out of view";
    EXPECT_EQ(model->state().entries->size(), 60u);
    // Row 0 is TODAY and rows 1 to 30 are a0 to a29, so the second day's header is row 31. The new
    // page is joined to the first in one list.
    EXPECT_EQ(rowTexts()[31], "YESTERDAY");
}

TEST_F(JournalScreensTest, ARowIsMeasuredAgainWhenItsEntryOrTheListsWidthChanges) {
    auto entry = test::runEntry("run-1", "2026-03-04T09:00:00Z");
    entry.title = "Checked the funnel";
    showWith({entry});
    // Reads the geometry afresh on each call; row 1 is the entry below its day header.
    auto height = [&] { return view->list()->visualRect(view->rows().index(1)).height(); };
    int oneLine = height();
    ASSERT_GT(oneLine, 0);

    // The id stays the same and only the title grows, so a height remembered by id alone would be
    // out of date.
    entry.title.clear();
    for (int i = 0; i < 12; ++i)
        entry.title += "Checked the signup funnel and the pricing page ";
    // Replaces the earlier answer for the same request, so the reload brings the changed entry.
    transport->answer("GET /v1/journal", 200, pageOf({entry}));
    model->load(JournalPageWanted::first);
    settle();
    int wrapped = height();
    EXPECT_GT(wrapped, oneLine) << "the reloaded entry's longer title";

    // Now the entry stays as it is and only the width changes, which tests the other reason to
    // measure again.
    window.resize(700, 800);
    settle();
    EXPECT_GT(height(), wrapped) << "the narrower list wraps the title into more lines";
}

// Beside the sidebar of a window at its least size (960x600) the list and the detail pane both
// give way and nothing of either sticks out: the menus wrap below the tabs, still at the bar's
// end, a long project name is cut in its menu, and a row's chips wrap into rows of their own.
TEST_F(JournalScreensTest, TheListAndThePaneFitBesideTheSidebarOfTheLeastWindow) {
    auto harbour = test::project("p3", "Harbour Books and the Northern Lighthouse Bookshop");
    harbour.roles = std::vector<RoleAssignment>{{"content_and_seo"}};
    // Replaces the projects seeded by the fixture; p3 must be among them for the menu to show its
    // long name.
    inbox->seed(InboxState({}, {test::project("p1", "Shop"), harbour}));
    auto threeChips = test::runEntry("run-3", "2026-03-04T09:00:00Z");
    threeChips.title = "Fixed the coupon field";
    // Evidence, replies and guard refusals give one chip each, three in all.
    threeChips.run->evidence = {{"PR #1042", "https://git.example.com/shop/pull/1042"}};
    threeChips.run->replies = 2;
    threeChips.run->guardRefusals = 1;
    // The copy keeps the title and the replies, so the two rows differ only in their chips and any
    // difference in height comes from those.
    auto oneChip = threeChips;
    oneChip.id = "run-1";
    oneChip.run->evidence.clear();
    oneChip.run->guardRefusals = 0;
    showWith({threeChips, oneChip});
    auto height = [&](int row) { return view->list()->visualRect(view->rows().index(row)).height(); };
    EXPECT_EQ(height(1), height(2)) << "room for the chips in one row";
    EXPECT_EQ(view->tabs()->geometry().center().y(), view->projectMenu()->geometry().center().y()) << "one row";

    transport->answer("GET /v1/journal?projectId=p3", 200, pageOf({threeChips, oneChip}));
    // Sets the filter on the model rather than through the menu; the menu follows the model and
    // shows the long name.
    model->setFilter({JournalTab::all, "p3", std::nullopt});
    test::expectFitsTheLeastPage(window, [&] { settle(); });
    EXPECT_LT(view->detail()->width(), JournalView::detailWidth);
    EXPECT_GT(view->projectMenu()->y(), view->tabs()->y()) << "the menus wrap below the tabs";
    auto* bar = view->projectMenu()->parentWidget();
    auto* refresh = named<QAbstractButton>(*bar, QStringLiteral("Refresh"));
    ASSERT_NE(refresh, nullptr);
    // `QRect::right()` is left + width - 1, hence the final -1: the button ends 40 pixels before
    // the bar's edge.
    EXPECT_EQ(refresh->geometry().right(), bar->width() - 40 - 1) << "at the bar's end";
    // The size hint is the width the full text would want, so a smaller width means the text had
    // to be shortened.
    EXPECT_LT(view->projectMenu()->width(), view->projectMenu()->sizeHint().width()) << "the long name is cut";
    // Two more rows of chips at 28 pixels each make at least 56 pixels of difference.
    EXPECT_GE(height(1) - height(2), 2 * (22 + 6)) << "three chips in three rows, one in one";
}

TEST_F(JournalScreensTest, AShortListWithACursorAsksAtOnceAndAFailureWaitsForTheLineToComeBack) {
    // One entry leaves the more line in view at once, so this request goes out inside `showWith`
    // and its answer has to be ready first.
    transport->answer("GET /v1/journal?before=n1", 500, "");
    showWith({test::runEntry("a", "2026-03-04T09:00:00Z")}, "n1");
    EXPECT_EQ(count("GET /v1/journal?before=n1"), 1);
    EXPECT_EQ(model->state().error, "Tessaront is not answering. Try again.");
    // The failure takes the place of the more line at the end of the list; the entry already
    // loaded stays.
    EXPECT_EQ(rowTexts().back(), "Tessaront is not answering. Try again.");
    settle();
    // The second `settle()` gives an automatic retry the chance to appear. A line that stays
    // visible must not ask again, or a failing server would be asked in a loop.
    EXPECT_EQ(count("GET /v1/journal?before=n1"), 1) << "no retry while the line stays in view";
}

TEST_F(JournalScreensTest, LinksOpenOnlyWhenTheRuleAllowsThem) {
    showWith(test::sampleJournal());
    auto* dashboard = named<QAbstractButton>(*view->detail(), "Funnel dashboard");
    auto* file = named<QAbstractButton>(*view->detail(), "Raw export");
    ASSERT_TRUE(dashboard && file);
    file->click();
    dashboard->click();
    // Comparing the whole list shows both halves: the export, clicked first, opened nothing, and
    // the dashboard opened once.
    EXPECT_EQ(page.opened(), (std::vector<std::string>{"https://metrics.example.com/funnel"}));
}

TEST_F(JournalScreensTest, AFailedFirstLoadShowsItsWordsInPlaceOfLoading) {
    // `showWith` registers a 200 answer, so this test shows the window itself.
    transport->answer("GET /v1/journal", 503, "");
    window.show();
    settle();
    EXPECT_EQ(view->statusLine()->text().toStdString(), "Tessaront is not answering. Try again.");
    EXPECT_TRUE(view->rows().cards().empty()) << "neither the more line nor the error line";
    EXPECT_FALSE(view->detail()->shown());
}

TEST_F(JournalScreensTest, EveryTabStopShowsFocus) {
    showWith(test::sampleJournal());
    // Qt gives keyboard focus only to widgets of the active window, so the window is made active
    // explicitly.
    QApplication::setActiveWindow(&window);
    auto stops = test::expectEveryTabStopShowsFocus(window, 8);
    // The expected names are in alphabetical order, not in the order Tab visits them.
    EXPECT_EQ(stops, (QStringList{"All", "Decisions", "Entries", "Funnel dashboard", "Project: All projects", "Raw export",
                                  "Refresh", "Role: All roles", "Runs"}));
}

class SummaryScreensTest : public ScreensTest {
protected:
    SummaryScreensTest() {
        view = new SummaryView(model, page.context, &window);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(view);
        window.resize(1039, 800);
    }
    // The body runs before the members are destroyed, so an open sheet is dismissed and its
    // pending events handled while the window, the view and the model still exist.
    ~SummaryScreensTest() override {
        sheets.dismiss();
        QApplication::processEvents();
    }
    void showWeek(WeeklySummary summary = test::sampleSummary()) {
        transport->answer(thisWeek, 200, encode(summary));
        window.show();
        QApplication::setActiveWindow(&window);
        settle();
        // Stops at once if the week did not load. gtest allows the ASSERT macros only in functions
        // returning void, which is why this helper returns nothing.
        ASSERT_TRUE(model->state().summary);
    }
    long posts(const std::string& id) const { return count("POST /v1/hypotheses/" + id + "/answer"); }
    // Builds the server's reply to an answer: the sample proposal with its status changed.
    // hyp-signup is proposal 0; every other id gives proposal 1.
    std::string answered(const std::string& id, const char* status) {
        auto h = test::sampleSummary().proposed[id == "hyp-signup" ? 0 : 1];
        h.status = HypothesisStatus(status);
        return encode(h);
    }

    // The week of the stopped clock, Monday 2 March to Monday 9 March, with the colons encoded as
    // %3A. It must match the request exactly to be answered.
    const char* thisWeek = "GET /v1/summary?from=2026-03-02T00%3A00%3A00Z&to=2026-03-09T00%3A00%3A00Z";
    // The model has a clock of its own to pick the week, stopped at the same instant as the
    // page's, so the two agree on the current week.
    std::shared_ptr<SummaryModel> model = SummaryModel::create(
        ProjectRepository(api()), {queue, pool}, [] {},
        WallClock::stopped(*ISO8601::parse("2026-03-04T12:00:00Z"), *date::locate_zone("UTC")));
    QWidget window;
    SheetHost sheets{window};
    test::TestPageContext page{
        {queue, pool}, sheets, WallClock::stopped(*ISO8601::parse("2026-03-04T12:00:00Z"), *date::locate_zone("UTC"))};
    SummaryView* view = nullptr;
};

TEST_F(SummaryScreensTest, TheWeekShowsItsMetricsProposalsAndResults) {
    EXPECT_EQ(view->title()->text().toStdString(), "Summary");
    showWeek();
    EXPECT_EQ(view->title()->text().toStdString(), "Week of Mar 2");
    EXPECT_EQ(view->weekMenu()->text().toStdString(), "This week");
    // The four cards cover the forms of a change: a percentage, an absolute difference with a true
    // minus sign (U+2212), a zero without a sign, and a dash where there is no value.
    EXPECT_TRUE(named<QWidget>(*view, "Shop: 120 +20%"));
    EXPECT_TRUE(named<QWidget>(*view, "Atlas: 3 \u22121.5"));
    EXPECT_TRUE(named<QWidget>(*view, "Blog: 7 0"));
    EXPECT_TRUE(named<QWidget>(*view, "Docs: \u2014"));
    EXPECT_TRUE(named<QLabel>(*view, "Monday summary \u00B7 4 projects \u00B7 5 runs \u00B7 1 escalation answered"));
    EXPECT_TRUE(named<QLabel>(*view, "Kept"));
    EXPECT_TRUE(named<QLabel>(*view, "Rolled back"));
    EXPECT_TRUE(named<QWidget>(*view, "Auditor on H-9: The rise matches the holiday week; check again in March."));

    // Two weeks before 2 March is 16 February, the week that menu action 2 asks for.
    transport->answer("GET /v1/summary?from=2026-02-16T00%3A00%3A00Z&to=2026-02-23T00%3A00%3A00Z", 200,
                      encode(test::weeklySummary({})));
    view->weekMenu()->menu()->actions()[2]->trigger();
    settle();
    EXPECT_EQ(view->title()->text().toStdString(), "Week of Feb 16");
    EXPECT_EQ(view->weekMenu()->text().toStdString(), "2 weeks ago");
    EXPECT_TRUE(named<QLabel>(*view, "No proposals this week. The PM proposes them on its weekly run."));
    EXPECT_EQ(view->weekMenu()->entries(), (QStringList{"This week", "Last week", "2 weeks ago", "3 weeks ago"}));
}

TEST_F(SummaryScreensTest, ApproveSendsOneAnswerWithTheRowDisabledMeanwhile) {
    showWeek();
    auto* card = view->card("hyp-signup");
    ASSERT_TRUE(card);
    auto* approve = named<TessarontButton>(*view, "Approve");
    ASSERT_TRUE(approve);
    transport->answer("POST /v1/hypotheses/hyp-signup/answer", 200, answered("hyp-signup", "approved"));
    approve->click();
    // Only `processEvents()` here: `settle()` would let the answer arrive, and the state in
    // between could not be seen.
    QApplication::processEvents();
    EXPECT_TRUE(named<TessarontButton>(*view, "Sending\u2026"));
    EXPECT_FALSE(named<TessarontButton>(*view, "Sending\u2026")->isEnabled());
    approve->click(); // disabled: nothing more is sent
    settle();
    EXPECT_EQ(posts("hyp-signup"), 1);
    // An approval from the card sends no `changes`, unlike one from the sheet.
    EXPECT_EQ(transport->sent().back().body, R"({"kind":"approve"})");
    EXPECT_TRUE(named<QLabel>(*view, "Approved"));
    // Comparing with the pointer taken before the answer shows that the card was not rebuilt,
    // which also keeps `approve` valid for the second click.
    EXPECT_EQ(view->card("hyp-signup"), card) << "the card is kept and updated in place";
}

TEST_F(SummaryScreensTest, EditOpensTheSheetWhoseFieldsArePostedOnce) {
    showWeek();
    auto* edit = named<TessarontButton>(*view, "Edit");
    ASSERT_TRUE(edit);
    edit->click();
    settle();
    auto* sheet = view->sheet();
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(sheets.dialog());
    EXPECT_EQ(sheets.dialog()->accessibleName().toStdString(), "H-12 \u00B7 Shorter signup form");
    // A change of nothing but blanks cannot be approved.
    auto* change = sheet->field(0);
    auto* lines = qobject_cast<QPlainTextEdit*>(change->editor());
    ASSERT_TRUE(lines);
    lines->setPlainText("   \n ");
    settle();
    EXPECT_FALSE(view->sheet()->approveButton()->isEnabled());
    lines->setPlainText("Ask for the email only");
    auto* metric = qobject_cast<QLineEdit*>(sheet->field(1)->editor());
    ASSERT_TRUE(metric);
    // The field opens filled in, so its text is selected for the typed keys to replace it rather
    // than add to it.
    metric->selectAll();
    QTest::keyClicks(metric, "  signups per day ");
    settle();
    EXPECT_TRUE(view->sheet()->approveButton()->isEnabled());
    // The form keeps the text as typed, blanks included; they are trimmed only in the posted body.
    EXPECT_EQ(model->state().form->metric, "  signups per day ");

    transport->answer("POST /v1/hypotheses/hyp-signup/answer", 500, "");
    // Return in the dialog approves just as the button does. The 500 answer makes this first
    // attempt fail, so the edits must survive for the next one.
    QTest::keyClick(sheets.dialog(), Qt::Key_Return);
    settle();
    ASSERT_TRUE(view->sheet()) << "a failed approval leaves the sheet open";
    EXPECT_TRUE(view->sheet()->errorLine()->isVisible());
    EXPECT_EQ(view->sheet()->errorLine()->text().toStdString(), "Tessaront is not answering. Try again.");

    transport->answer("POST /v1/hypotheses/hyp-signup/answer", 200, answered("hyp-signup", "approved"));
    view->sheet()->approveButton()->click();
    settle();
    // One failed post and one accepted: each press sends a single request.
    EXPECT_EQ(posts("hyp-signup"), 2);
    // The metric goes out trimmed, and the fields left untouched are sent along with their
    // prefilled values.
    EXPECT_EQ(transport->sent().back().body,
              R"({"kind":"approve","changes":{"change":"Ask for the email only","metric":"signups per day","expect":"+10%","window":"14 days"}})");
    EXPECT_FALSE(model->state().form);
    EXPECT_FALSE(sheets.dialog()) << "the sheet closed with its form";

    // Escape cancels: the form is closed, nothing is sent.
    named<TessarontButton>(*view, "Edit")->click();
    settle();
    ASSERT_TRUE(sheets.dialog());
    QTest::keyClick(sheets.dialog(), Qt::Key_Escape);
    settle();
    EXPECT_FALSE(model->state().form);
    // Counted for hyp-trial because hyp-signup is already answered.
    EXPECT_EQ(posts("hyp-trial"), 0);
}

}
}
