// The journal and the weekly summary in their named states, over models whose work never runs:
// each state is seeded, and days and times are written for a fixed time in UTC.
#include "Gallery.h"

#include "TessarontKit/inbox/InboxModel.h"
#include "TessarontKit/journal/JournalModel.h"
#include "TessarontKit/journal/JournalText.h"
#include "TessarontKit/screens/controls/MenuButton.h"
#include "TessarontKit/screens/controls/Palette.h"
#include "TessarontKit/screens/controls/SheetHost.h"
#include "TessarontKit/screens/controls/Styling.h"
#include "TessarontKit/screens/journal/JournalStatusChip.h"
#include "TessarontKit/screens/journal/JournalView.h"
#include "TessarontKit/screens/summary/SummaryView.h"
#include "TessarontKit/summary/SummaryModel.h"
#include "tests/support/InboxSamples.h"
#include "tests/support/InlineWorkPool.h"
#include "tests/support/JournalSamples.h"
#include "tests/support/ManualMainQueue.h"
#include "tests/support/RouteTransport.h"
#include "tests/support/TestPageContext.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QVBoxLayout>

namespace tessaront {
namespace {

// The main window's content area beside the sidebar, and beside it in a window at its least size.
const QSize contentSize{1280 - 241, 800};
// Both widths take 241 from a window, so contentSize is 1039 wide and this one 960 - 241 = 719.
// The two sizes have to lose the same amount to stand for the same page.
const QSize narrowSize{960 - 241, 600};

// Makes a client with a transport of its own that has been given no routes here. The models built
// on it are only seeded, and nothing in these functions runs the pool or drains the queue, so no
// picture rests on an answer.
ApiClient quietClient() {
    return ApiClient("http://127.0.0.1:9", std::make_shared<test::RouteTransport>(),
                     [](TokenRefresh, const CancellationToken&) { return std::optional<std::string>("id"); });
}

// The filtered journal picture names project p1 and its role analyst, so both have to stay in this
// list.
std::vector<Project> sampleProjects() {
    auto shop = test::project("p1", "Shop");
    shop.roles = std::vector<RoleAssignment>{{"analyst"}, {"developer"}};
    auto atlas = test::project("p2", "Atlas");
    atlas.roles = std::vector<RoleAssignment>{{"lifecycle"}, {"pm"}, {"researcher"}};
    return {shop, atlas};
}

// One model and one view serve every journal picture. Each draw replaces the whole state, so a
// picture shows what its own state holds and not what the last one left.
void drawJournal(Gallery& gallery) {
    // The pool and the queue come before the models that use them, and so are destroyed after
    // them.
    test::InlineWorkPool pool;
    test::ManualMainQueue queue;
    auto model = JournalModel::create(ProjectRepository(quietClient()), {queue, pool}, [] {});
    auto inbox = InboxModel::create(InboxRepository(quietClient()), {queue, pool}, [] {});
    // The projects reach the view through the inbox model, as JournalState is given none here.
    // This one seed lasts for all the journal pictures.
    inbox->seed(InboxState({}, sampleProjects()));
    QWidget window;
    SheetHost sheets(window);
    // The clock stands at noon UTC, so words that depend on the present day come out the same on
    // every run. The parsed time is dereferenced unchecked, so the text must be a valid timestamp.
    test::TestPageContext page({queue, pool}, sheets,
                               WallClock::stopped(*parseTimestamp("2026-03-04T12:00:00Z"), *date::locate_zone("UTC")));
    JournalView view(model, inbox, page.context);
    // Gallery::write shows and hides the view for each picture. Being shown must start nothing, or
    // the seeded state could give way to a load.
    view.setWhenShown(JournalView::WhenShown::nothing);

    // Takes the state by value and moves that copy into the model, so a named state such as full
    // can be drawn and then used again as a base. The seed has to come before the write, which
    // lays out and grabs at once.
    auto draw = [&](const QString& name, JournalState state, QSize size = contentSize) {
        model->seed(std::move(state));
        gallery.write(name, view, size);
    };
    // A default state has no entries at all, which stands for loading. The empty journal further
    // down sets entries to a list with nothing in it, and the two must not be mixed up.
    draw("journal-loading", JournalState{});
    JournalState failed;
    failed.error = "No connection. Check the network and try again.";
    draw("journal-error", failed);
    JournalState empty;
    empty.entries = JournalEntries{};
    draw("journal-empty", empty);

    JournalState full;
    full.entries = JournalEntries(test::sampleJournal());
    full.next = "after/run-scrape";
    draw("journal-days", full);
    auto filtered = full;
    // Seeding runs no query, so setting the filter does not shorten the list. The entries are cut
    // by hand to the first sample, and next is cleared so that no further page is promised.
    filtered.filter = {JournalTab::runs, "p1", "analyst"};
    filtered.entries = JournalEntries({test::sampleJournal()[0]});
    filtered.next.reset();
    draw("journal-filtered", filtered);
    auto more = full;
    more.loading = true;
    more.error = "Tessaront is not answering. Try again.";
    draw("journal-more-failed", more);
    auto decision = full;
    // The detail is opened by putting an entry's id in the state, with no click on a row.
    decision.selected = "dec-merge";
    draw("journal-detail-decision", decision);
    auto failedRun = full;
    failedRun.selected = "run-fix";
    draw("journal-detail-pull-request", failedRun);
    // The menus wrap below the tabs, the rows' words and chips wrap, the pane narrows.
    draw("journal-days-narrow", full, narrowSize);
    draw("journal-detail-pull-request-narrow", failedRun, narrowSize);

    // The project menu open over the list.
    model->seed(full);
    // The last write hid the view. It is sized, shown and laid out again before the menu opens,
    // because mapToGlobal needs the button in its final place.
    view.resize(contentSize);
    view.show();
    QApplication::processEvents();
    // The point (0, height) is the button's lower left corner, so the menu opens right below it.
    view.projectMenu()->menu()->popup(view.projectMenu()->mapToGlobal(QPoint(0, view.projectMenu()->height())));
    QApplication::processEvents();
    // The menu is a window of its own and would not be in a grab of the view, so it is drawn by
    // itself at the size it asks for.
    gallery.write("journal-project-menu", *view.projectMenu()->menu(), view.projectMenu()->menu()->sizeHint());
    view.projectMenu()->menu()->hide();
    view.hide();
}

void drawStatusPills(Gallery& gallery) {
    QWidget row;
    Styling::fillBackground(row, Palette::background());
    auto* layout = new QHBoxLayout(&row);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);
    const std::pair<const char*, JournalTone> tones[] = {{"Done", JournalTone::success},
                                                         {"Needs you", JournalTone::escalation},
                                                         {"Failed", JournalTone::danger},
                                                         {"Refused", JournalTone::neutral},
                                                         {"Running", JournalTone::running}};
    for (const auto& [label, tone] : tones)
        layout->addWidget(new StatusPill(QString::fromUtf8(label), tone, &row));
    // This chip takes a journal entry where the pills above take a label and a tone, so the row
    // also shows what the chip makes of a rejected decision.
    layout->addWidget(new JournalStatusChip(test::decisionEntry("d", "", "reject"), &row));
    // The stretch takes the spare width, so the pills keep their own widths at the left. Of the 60
    // pixels in height, the margins leave 60 - 32 = 28.
    layout->addStretch(1);
    gallery.write("journal-status-pills", row, {720, 60});
}

void drawSummary(Gallery& gallery) {
    test::InlineWorkPool pool;
    test::ManualMainQueue queue;
    auto model = SummaryModel::create(ProjectRepository(quietClient()), {queue, pool}, [] {});
    QWidget window;
    // The host sits on the same window as the view, so the sheet the view opens for a form can be
    // found through sheets below.
    SheetHost sheets(window);
    test::TestPageContext page({queue, pool}, sheets, WallClock({}, *date::locate_zone("UTC")));
    auto* view = new SummaryView(model, page.context, &window);
    view->setWhenShown(SummaryView::WhenShown::nothing);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    // 2 March 2026 is a Monday, the first day of the week shown.
    auto start = *parseTimestamp("2026-03-02T00:00:00Z");

    auto draw = [&](const QString& name, SummaryState state) {
        model->seed(std::move(state));
        gallery.write(name, window, contentSize);
    };
    draw("summary-before-load", SummaryState{});
    SummaryState loading;
    loading.start = start;
    loading.loading = true;
    draw("summary-loading", loading);
    auto failed = loading;
    failed.error = "No connection. Check the network and try again.";
    draw("summary-error", failed);

    SummaryState shown;
    shown.start = start;
    shown.summary = test::sampleSummary();
    draw("summary-week", shown);
    auto sending = shown;
    sending.sending = {"hyp-trial"};
    sending.summary->proposed[0].status = HypothesisStatus::approved;
    sending.summary->proposed[0].edited = true;
    sending.error = "Already answered in another app.";
    draw("summary-answered-sending", sending);
    SummaryState quiet;
    quiet.start = start;
    quiet.week = Week{2};
    // The summary is made with no proposals and its projects are cleared as well, so neither part
    // has anything to list.
    quiet.summary = test::weeklySummary({});
    quiet.summary->projects.clear();
    draw("summary-nothing-proposed", quiet);

    // The hypothesis sheet, as Edit opens it, then after a failed approval.
    auto editing = shown;
    // Putting a form in the state is what opens the sheet, and clearing or dismissing it is left
    // to later steps. The window must be shown and events processed before the dialog is looked
    // up.
    editing.form = HypothesisForm::from(shown.summary->proposed[0]);
    model->seed(editing);
    window.resize(contentSize);
    window.show();
    QApplication::processEvents();
    if (auto* dialog = sheets.dialog()) {
        gallery.writeSheet("hypothesis-sheet", sheets);
        editing.form->change = "  ";
        editing.formError = "Tessaront is not answering. Try again.";
        model->seed(editing);
        // writeSheet hides the dialog when it is done. It is shown again here so that the newly
        // seeded state is laid out in a visible sheet before the next picture.
        dialog->show();
        QApplication::processEvents();
        gallery.writeSheet("hypothesis-sheet-error", sheets);
        auto busy = editing;
        busy.form->change = "Ask for the email only";
        busy.formError.reset();
        busy.sending = {"hyp-signup"};
        model->seed(busy);
        dialog->show();
        QApplication::processEvents();
        gallery.writeSheet("hypothesis-sheet-sending", sheets);
        // The sheet is dismissed while its window, view and model are all still alive.
        sheets.dismiss();
        QApplication::processEvents();
    } else {
        std::printf("FAILED hypothesis-sheet: no sheet\n");
    }
    window.hide();
}

// The entry adds itself to the page list during static initialisation. The list is a static inside
// a function, so it exists by then whichever source is initialised first.
const GalleryPages::Entry journalEntry{"journal", [](Gallery& gallery) {
                                           drawJournal(gallery);
                                           drawStatusPills(gallery);
                                           drawSummary(gallery);
                                       }};

}
}
