// The project list and the new-project sheet as widgets over real models (a route transport, a
// manual queue and an inline pool): the rows kept by id with their texts, dividers and pills, the
// line shown in place of an empty list, a load at a showing unless the inbox is fresh, a click
// anywhere on a row; the sheet's one create per press, inert while it runs, Escape refused while busy and once created,
// the chosen folder naming the project, and exactly the secret on the clipboard.
#include "TessarontKit/inbox/InboxModel.h"
#include "TessarontScreens/controls/DesktopClipboard.h"
#include "TessarontScreens/controls/FormField.h"
#include "TessarontScreens/controls/Palette.h"
#include "TessarontScreens/controls/SheetHost.h"
#include "TessarontScreens/controls/TessarontButton.h"
#include "TessarontScreens/projects/NewProjectSheet.h"
#include "TessarontScreens/projects/ProjectsView.h"
#include "contracts/JobResultRecords.h"
#include "contracts/RecordCoding.h"
#include "tests/support/InboxSamples.h"
#include "tests/support/OffscreenApplication.h"
#include "tests/support/ScreenHarness.h"
#include "tests/support/WidgetChecks.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>

namespace tessaront {
namespace {

using projects_detail::ProjectRow;

// The harness bases supply what the tests use without declaring it here: the queue and pool,
// settle(), the transport with its canned answers, and count() over the requests sent. The derived
// fixtures add the widgets, which are built after this class's members and so after the
// application.
class ProjectScreensTest : public ::testing::Test, protected test::ScreenHarness, protected test::ApiHarness {
protected:

    QApplication& app = test::offscreenApplication(); // first: the widgets below need it
};

// The order of the members matters. The model and the clock must exist before the view that takes
// them, and the window is destroyed before the model, so the view it owns goes while its model is
// still held.
class ProjectListTest : public ProjectScreensTest {
protected:
    // Adding the view to the layout makes the window its parent and owner, which is why the raw
    // pointer below is never deleted by hand.
    ProjectListTest() {
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(view);
        window.resize(1039, 800);
    }
    // Ids in the order the rows are listed, so one comparison checks both which rows exist and how
    // they are sorted.
    std::vector<std::string> rowIds() const {
        std::vector<std::string> ids;
        for (auto* row : view->rows())
            ids.push_back(row->id());
        return ids;
    }

    std::shared_ptr<InboxModel> model = InboxModel::create(InboxRepository(api()), {queue, pool}, [] {});
    std::vector<std::string> opened;
    int news = 0;
    QWidget window;
    WallClock clock = WallClock::stopped(*parseTimestamp("2026-03-04T12:30:00Z"), *date::locate_zone("UTC"));
    ProjectsView* view = new ProjectsView(
        model, false, [this] { ++news; }, [this](const Project& project) { opened.push_back(project.id); }, clock);
};

TEST_F(ProjectListTest, RowsAreKeptByIdWithTheirTextsDividersAndPills) {
    // The name is in lower case on purpose: the monogram becomes "H" while the name itself stays
    // as written.
    auto harbor = test::project("harbor", "harbor shop");
    harbor.roles = std::vector<RoleAssignment>{{"developer"}, {"pm"}};
    auto paused = test::project("mill", "Mill");
    paused.paused = true;
    paused.roles = std::vector<RoleAssignment>{{"analyst"}};
    auto idle = test::project("quay", "Quay");
    // Two open escalations belong to harbor. The one for quay is already answered, so it does not
    // count and quay's pill reads "Waiting".
    InboxState state({test::escalation("e1", "open", "harbor"), test::escalation("e2", "open", "harbor"),
                      test::escalation("e3", "answered", "quay")},
                     {harbor, paused, idle});
    // Shown: a hidden list renders nothing.
    window.show();
    // The showing starts a load of its own, for which the transport has no answer yet. It is run
    // to its end here, before seeding, so that its failure cannot land on top of the seeded state.
    settle();
    model->seed(state);
    // Events are processed after each seed before a widget is read, so that deferred drawing and
    // layout have happened by then.
    QApplication::processEvents();
    EXPECT_EQ(view->countLine()->text(), "3 projects");
    ASSERT_EQ(rowIds(), (std::vector<std::string>{"harbor", "mill", "quay"}));
    auto rows = view->rows();
    EXPECT_EQ(rows[0]->monogramText(), "H");
    EXPECT_EQ(rows[0]->nameText(), "harbor shop");
    EXPECT_EQ(rows[0]->accessibleName(), "harbor shop");
    // Only the start of the line is fixed: two roles and the two open escalations. What follows is
    // left open, as is the beginning of the paused row's line below.
    EXPECT_TRUE(rows[0]->lineText().startsWith("2 roles · 2 need you")) << rows[0]->lineText().toStdString();
    EXPECT_EQ(rows[0]->pillText(), "Needs you");
    EXPECT_TRUE(rows[1]->lineText().endsWith(" · paused by you")) << rows[1]->lineText().toStdString();
    EXPECT_EQ(rows[1]->pillText(), "Paused");
    // This project's roles were never set, and the line reads that as having none.
    EXPECT_EQ(rows[2]->lineText(), "No roles yet");
    EXPECT_EQ(rows[2]->pillText(), "Waiting");
    EXPECT_FALSE(rows[0]->dividerAbove());
    EXPECT_TRUE(rows[1]->dividerAbove());
    EXPECT_TRUE(rows[2]->dividerAbove());
    EXPECT_FALSE(view->statusLine()->isVisibleTo(view));

    // A running role wins over open escalations; the same rows stay, reordered as the service lists.
    state.activity = {test::roleIn("running", "harbor")};
    // Mill is dropped and the other two change places, while harbor keeps its two open
    // escalations. Its pill must therefore turn from "Needs you" to "Running" because of the
    // activity alone.
    state.projects = {idle, harbor};
    model->seed(state);
    QApplication::processEvents();
    EXPECT_EQ(rowIds(), (std::vector<std::string>{"quay", "harbor"}));
    // The vector taken before the second seed still holds harbor's old pointer. Only that one is
    // compared; mill is no longer listed and its old pointer should not be used.
    EXPECT_EQ(view->rows()[1], rows[0]) << "a row is kept by its project's id";
    EXPECT_EQ(view->rows()[1]->pillText(), "Running");
    // The divider follows the position and not the project: quay had one as the third row and
    // loses it as the first.
    EXPECT_FALSE(view->rows()[0]->dividerAbove());
    EXPECT_TRUE(view->rows()[1]->dividerAbove());
    EXPECT_EQ(view->countLine()->text(), "2 projects");

    // A click anywhere on a row opens its project; the button starts a new one.
    window.show();
    QApplication::processEvents();
    auto* row = view->rows()[1];
    // The point is reckoned from the row's laid-out size, which is why events are processed first.
    // It lies 200 pixels in from the right edge, away from the row's centre.
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(row->width() - 200, row->height() / 2));
    EXPECT_EQ(opened, std::vector<std::string>{"harbor"});
    view->newButton()->click();
    EXPECT_EQ(news, 1);
}

TEST_F(ProjectListTest, TheLineInPlaceOfAnEmptyListAndALoadUnlessTheInboxIsFresh) {
    window.show();
    settle();
    InboxState loading;
    // A load in progress with no projects yet: the line says so instead of claiming that there are
    // none.
    loading.loads = 1;
    model->seed(loading);
    QApplication::processEvents();
    EXPECT_EQ(view->countLine()->text(), "0 projects");
    EXPECT_EQ(view->statusLine()->text(), "Loading…");

    // The default state has no load running, no error and no projects, which is the one case where
    // the list is truly empty. The line is then plain information in the secondary colour, not the
    // danger colour of a failure.
    model->seed(InboxState{});
    QApplication::processEvents();
    EXPECT_EQ(view->statusLine()->text(), "No projects yet.");
    EXPECT_EQ(view->statusLine()->palette().color(QPalette::WindowText), Palette::secondaryText());

    InboxState failed;
    failed.work.error = "No connection. Check the network and try again.";
    model->seed(failed);
    QApplication::processEvents();
    EXPECT_EQ(view->statusLine()->text(), "No connection. Check the network and try again.");
    EXPECT_EQ(view->statusLine()->palette().color(QPalette::WindowText), Palette::danger());

    // Rows from an earlier load stay and the message is not shown over them.
    failed.projects = {test::project("p1", "Shop")};
    model->seed(failed);
    QApplication::processEvents();
    EXPECT_EQ(view->rows().size(), 1u);
    EXPECT_FALSE(view->statusLine()->isVisibleTo(view));
    EXPECT_EQ(view->countLine()->text(), "1 project");

    // An action that outlived its project's page failed after Back: its words show over the rows.
    failed.notice = "Shop: Add a role first.";
    model->seed(failed);
    QApplication::processEvents();
    EXPECT_TRUE(view->statusLine()->isVisibleTo(view));
    EXPECT_EQ(view->statusLine()->text(), "Shop: Add a role first.");
    EXPECT_EQ(view->statusLine()->palette().color(QPalette::WindowText), Palette::danger());
    failed.notice.reset();
    model->seed(failed);

    // A load asks for all three lists, so all three need an answer before it can succeed and leave
    // the inbox fresh.
    transport->answer("GET /v1/escalations", 200, encode(ListEscalationsResponse{}));
    transport->answer("GET /v1/projects", 200, encode(ListProjectsResponse{}));
    transport->answer("GET /v1/activity", 200, encode(Activity{}));
    // A showing loads unless the inbox is fresh: shown again at once, it is; a while later, or
    // after a project page closed, it is loaded again. (The first showing's load found no answer.)
    window.hide();
    window.show();
    settle();
    EXPECT_EQ(count("GET /v1/projects"), 2);
    window.hide();
    settle();
    window.show();
    settle();
    EXPECT_EQ(count("GET /v1/projects"), 2) << "a fresh inbox was loaded again";
    window.hide();
    // The inbox's age is measured on the manual queue's time, so advancing it by freshFor makes
    // the data stale without waiting.
    queue.advance(InboxModel::freshFor);
    window.show();
    settle();
    EXPECT_EQ(count("GET /v1/projects"), 3);
    window.hide();
    // No time is advanced here, so the inbox is still fresh from the last load and only this call
    // can cause the fourth request.
    view->reloadAtNextShow();
    window.show();
    settle();
    EXPECT_EQ(count("GET /v1/projects"), 4) << "the list came back from a project page without loading";
    // Hidden and settled so that no work of the view is left waiting when the fixture is torn
    // down.
    window.hide();
    settle();
}

// Presents the sheet through a real SheetHost, so that Return, Escape and closing take the same
// path as in a window, while the folder chooser and the clipboard are replaced by callbacks that
// record.
class NewProjectSheetTest : public ProjectScreensTest {
protected:
    NewProjectSheetTest() {
        window.resize(900, 700);
        window.show();
        QApplication::setActiveWindow(&window);
        QApplication::processEvents();
    }
    // The sheet's callbacks write into this fixture's members. Dismissing it in the destructor's
    // body ends it while those members still exist.
    ~NewProjectSheetTest() override {
        sheets.dismiss();
        QApplication::processEvents();
    }
    // The sheet is given a way to close itself before it has been presented. That works because
    // the callback reads the presentation member when it is called, by which time present() has
    // filled it in.
    NewProjectSheet* present(std::optional<std::string> computer = std::nullopt) {
        auto* sheet = new NewProjectSheet(
            {std::make_unique<NewProjectModel>(ProjectRepository(api()), WorkContext{queue, pool}, [this] { ++signedOut; }),
             computer,
             [this](const std::optional<QString>& start) {
                 // Stands in for the folder dialog: it records where the dialog would have started
                 // and returns whatever the test put in chosen, which is nothing unless set.
                 starts.push_back(start);
                 return chosen;
             },
             [this](const std::string& secret) { copied.push_back(secret); }},
            [this] { presentation.close(); });
        // The host may ask whether it can cancel after the sheet is gone. The guarded pointer is
        // null by then, and the answer is yes instead of a call into a deleted widget.
        QPointer<NewProjectSheet> guarded(sheet);
        presentation = sheets.present({sheet, "New project", sheet->primaryButton(), 560, [this] { ++closed; },
                                       [guarded] { return !guarded || guarded->mayCancel(); }});
        QApplication::processEvents();
        return sheet;
    }
    // The key goes to the dialog itself and not to the focused field. Only events are processed
    // afterwards, not the pool, so a create started by Return is still waiting and the busy state
    // can be checked until settle() runs it.
    void key(Qt::Key which) {
        QTest::keyClick(sheets.dialog(), which);
        QApplication::processEvents();
    }
    // The cast is unchecked, so the name field's editor has to stay a QLineEdit.
    QLineEdit* nameEditor(NewProjectSheet* sheet) { return static_cast<QLineEdit*>(sheet->nameField()->editor()); }

    QWidget window;
    // Declared after the window it is built on, and so destroyed before it.
    SheetHost sheets{window};
    SheetHost::Handle presentation;
    int closed = 0;
    int signedOut = 0;
    std::optional<QString> chosen;
    std::vector<std::optional<QString>> starts;
    std::vector<std::string> copied;
};

TEST_F(NewProjectSheetTest, EscapeCancelsAnIdleFirstStepOnly) {
    auto* sheet = present();
    EXPECT_EQ(sheet->repositoryField()->findChild<QLabel*>()->text(), "Repository");
    EXPECT_FALSE(sheet->primaryButton()->isEnabled()) << "no name yet";
    key(Qt::Key_Return);
    // Without settling, a request that had merely been queued would go unnoticed by the next
    // check.
    settle();
    EXPECT_TRUE(transport->sent().empty());
    key(Qt::Key_Escape);
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(sheets.dialog());
}

TEST_F(NewProjectSheetTest, OneCreatePerPressAnInertSheetAndTheSecretOnce) {
    auto* sheet = present("studio-desk");
    EXPECT_EQ(sheet->repositoryField()->findChild<QLabel*>()->text(), "Repository on studio-desk");
    // A chosen folder fills the empty name; the chooser starts in its default place.
    chosen = QString("/home/sam/code/acme-app");
    sheet->repositoryField()->chooseButton()->click();
    QApplication::processEvents();
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_FALSE(starts[0]);
    EXPECT_EQ(nameEditor(sheet)->text(), "acme-app");
    EXPECT_EQ(sheet->repositoryField()->path(), "/home/sam/code/acme-app");
    // The blanks around the name stay in the field but must be gone from the request: the body
    // checked below has "Acme App". The path in it is the chosen folder, unchanged by the new
    // name.
    nameEditor(sheet)->setText("  Acme App ");
    QApplication::processEvents();

    CreatedProject created;
    // The slash in the id shows that the events address escapes it: "acme/1" has to appear as
    // "acme%2F1", or it would read as two path segments.
    created.id = "acme/1";
    created.name = "Acme App";
    created.createdAt = "2026-12-05T10:00:00Z";
    created.webhookSecret = "whsec_51f0c2";
    transport->answer("POST /v1/projects", 200, encode(created));
    // The call waits in the pool until the test runs it.
    key(Qt::Key_Return);
    // Busy: everything disabled, the label says so, and neither Return nor Escape does anything.
    EXPECT_EQ(sheet->primaryButton()->text(), "Creating…");
    EXPECT_FALSE(sheet->primaryButton()->isEnabled());
    EXPECT_FALSE(sheet->quietButton()->isEnabled());
    EXPECT_FALSE(nameEditor(sheet)->isEnabled());
    EXPECT_FALSE(sheet->repositoryField()->pathField()->isEnabled());
    // This second Return must not queue another create. It would only show after settle(), which
    // is why the count is taken there.
    key(Qt::Key_Return);
    key(Qt::Key_Escape);
    EXPECT_TRUE(sheets.dialog()) << "a sheet whose create runs is not cancelled";
    settle();
    EXPECT_EQ(count("POST /v1/projects"), 1);
    ASSERT_EQ(transport->sent().size(), 1u);
    EXPECT_EQ(transport->sent()[0].body, R"({"name":"Acme App","repositoryPath":"/home/sam/code/acme-app"})");

    ASSERT_TRUE(sheet->showsSecondStep());
    EXPECT_EQ(sheet->addressValue()->text(), "http://127.0.0.1:9/v1/events/acme%2F1");
    EXPECT_EQ(sheet->secretValue()->text(), "whsec_51f0c2");
    EXPECT_EQ(sheet->quietButton()->text(), "Copy secret");
    EXPECT_EQ(sheet->primaryButton()->text(), "Done");
    key(Qt::Key_Escape);
    EXPECT_TRUE(sheets.dialog()) << "a created project's sheet closes only by Done";
    // Copying hands over the secret alone and leaves the sheet open; closing is left to the other
    // button.
    sheet->quietButton()->click();
    EXPECT_EQ(copied, std::vector<std::string>{"whsec_51f0c2"});
    // Return now presses Done, the same primary button that created the project in the first step.
    // The last count makes sure it did not create a second one.
    key(Qt::Key_Return);
    EXPECT_FALSE(sheets.dialog());
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(count("POST /v1/projects"), 1);
}

TEST_F(NewProjectSheetTest, AFailureKeepsWhatWasTyped) {
    auto* sheet = present();
    nameEditor(sheet)->setText("Acme");
    sheet->repositoryField()->pathField()->setText("~/code/acme");
    QApplication::processEvents();
    // The sheet turns the refusal into its own sentence; the "bad" of the answer's body is not
    // shown.
    transport->answer("POST /v1/projects", 400, R"({"error":"bad"})");
    sheet->primaryButton()->click();
    settle();
    EXPECT_TRUE(sheet->errorLabel()->isVisibleTo(sheet));
    EXPECT_EQ(sheet->errorLabel()->text(), "Check the name and the path.");
    EXPECT_EQ(nameEditor(sheet)->text(), "Acme");
    EXPECT_EQ(sheet->repositoryField()->path(), "~/code/acme");
    EXPECT_TRUE(sheet->primaryButton()->isEnabled());
    EXPECT_EQ(sheet->primaryButton()->text(), "Create project");
    // A typed folder that exists is where the chooser starts; the text stays as typed.
    sheet->repositoryField()->pathField()->setText(" ~ ");
    // For the chooser the text is trimmed and the tilde expanded to the home folder. Since chosen
    // is unset, the chooser returns nothing and the field keeps " ~ " with its blanks.
    sheet->repositoryField()->chooseButton()->click();
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0], QDir::homePath());
    EXPECT_EQ(sheet->repositoryField()->path(), " ~ ");
}

TEST_F(NewProjectSheetTest, TheClipboardHoldsExactlyTheSecretMarkedAsOne) {
    // Earlier content is put there first, so the checks prove that the secret replaced it.
    QGuiApplication::clipboard()->setText("something before");
    DesktopClipboard clipboard;
    clipboard.putSecret("whsec_1");
    const auto* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(data);
    EXPECT_EQ(data->text(), "whsec_1");
    // KDE's clipboard manager reads this format and keeps an entry marked "secret" out of its
    // history.
    EXPECT_EQ(data->data("x-kde-passwordManagerHint"), QByteArray("secret"));
    EXPECT_EQ(clipboard.text(), "whsec_1");
    // After clearing, text() gives no value at all instead of an empty string. The data pointer
    // taken above is not used past this point, because the clipboard owns it and may drop it.
    clipboard.clear();
    EXPECT_EQ(clipboard.text(), std::nullopt);
}

TEST_F(ProjectListTest, EveryTabStopIsNamedAndShowsTheKeyboardFocus) {
    auto harbor = test::project("harbor", "Harbor Shop");
    // Seeded before the showing and not settled afterwards, so the checks run on these two rows
    // and not on the outcome of a load.
    model->seed(InboxState({}, {harbor, test::project("quay", "Quay")}));
    window.show();
    QApplication::setActiveWindow(&window);
    QApplication::processEvents();
    auto names = test::expectEveryTabStopShowsFocus(window, 40);
    // A row is a single tab stop, named after its project. The names are compared in alphabetical
    // order.
    EXPECT_EQ(names, (QStringList{"Harbor Shop", "New project", "Quay"}));
}

TEST_F(NewProjectSheetTest, EveryTabStopIsNamedAndShowsTheKeyboardFocus) {
    auto* sheet = present("studio-desk");
    // With an empty name the create button would be disabled and missing from the tab stops.
    nameEditor(sheet)->setText("Acme");
    auto* dialog = sheets.dialog();
    ASSERT_TRUE(dialog);
    // The fixture made the main window active, but the focus to be walked is inside the dialog, so
    // that is activated instead.
    QApplication::setActiveWindow(dialog);
    QApplication::processEvents();
    auto names = test::expectEveryTabStopShowsFocus(*dialog, 40);
    EXPECT_EQ(names, (QStringList{"Cancel", "Choose…", "Create project", "Name", "Repository on studio-desk"}));
}

}
}
