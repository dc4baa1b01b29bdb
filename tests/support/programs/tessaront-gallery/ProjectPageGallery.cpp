// The project page's pictures: a page model whose work never runs, its state seeded for each
// picture, the team's ages written for a fixed time.
#include "Gallery.h"

#include "TessarontKit/projectpage/ProjectPageModel.h"
#include "TessarontKit/screens/app/SidebarView.h"
#include "TessarontKit/screens/controls/SheetHost.h"
#include "TessarontKit/screens/projectpage/GoalsSheet.h"
#include "TessarontKit/screens/projectpage/ProjectPageView.h"
#include "TessarontKit/screens/projectpage/RoleSheet.h"
#include "TessarontKit/service/Timestamps.h"
#include "tests/support/InlineWorkPool.h"
#include "tests/support/ManualMainQueue.h"
#include "tests/support/ProjectPageSamples.h"
#include "tests/support/RouteTransport.h"
#include "tests/support/TestPageContext.h"

#include <QVBoxLayout>

namespace tessaront {
namespace {

constexpr QSize pageSize{1100, 760};
// Beside the sidebar of a window at its least size.
constexpr QSize narrowSize{960 - SidebarView::width - 1, 600};

// The times are written against the page's clock at 09:30: the analyst's run dates from 18 minutes
// before, the developer's place in the queue from 10 minutes before, and the pm's last run from an
// hour and a half before. Moving the clock changes all of these ages.
std::vector<RoleActivity> liveTeam() {
    auto analyst = test::activityIn("analyst", "running");
    analyst.current = CurrentRun{"j1", RunTrigger::schedule, "2026-03-02T09:12:00Z"};
    // The step is set through current, so the line before must have filled it first.
    analyst.current->step = JobStep{JobStepKind("reading"), "metrics/funnel.sql"};
    auto developer = test::activityIn("developer", "queued");
    developer.queued = QueuedRun{RunTrigger::event, "2026-03-02T09:20:00Z"};
    auto pm = test::activityIn("pm", "idle");
    pm.nextRunAt = "2026-03-09T08:00:00Z";
    pm.lastRun = LastRun{"j0", "2026-03-02T08:00:00Z", JournalStatus("done"), "Weekly plan"};
    return {analyst, developer, pm};
}

void drawProjectPage(Gallery& gallery) {
    test::InlineWorkPool pool; // first: what the model queued dies after it
    test::ManualMainQueue queue;
    auto transport = std::make_shared<test::RouteTransport>();
    ApiClient api("http://127.0.0.1:9", transport,
                  [](TokenRefresh, const CancellationToken&) { return std::optional<std::string>("id"); });
    // Builds a new model, window and view for each picture, so no tab, message or scroll position
    // carries over from the one before. The state is seeded before the view is made, and the view
    // therefore starts from it.
    auto draw = [&](const QString& name, ProjectPageState state, std::vector<RoleActivity> activity = {},
                    std::optional<InstructionsState> instructions = std::nullopt, QSize size = pageSize) {
        auto model = ProjectPageModel::create("p1", ProjectRepository(api), {queue, pool}, [] {});
        model->seed(std::move(state));
        // The instructions have a model of their own inside the page model, which the page's seed
        // does not take as an argument. Without this second seed they stay as a new model has
        // them.
        if (instructions)
            model->instructions().seed(std::move(*instructions));
        QWidget window;
        SheetHost sheets(window);
        test::TestPageContext page({queue, pool}, sheets,
                                   WallClock::stopped(*parseTimestamp("2026-03-02T09:30:00Z"), *date::locate_zone("UTC")));
        ProjectPageView::Services services;
        services.computer = "studio-desk";
        auto* view = new ProjectPageView(model, std::move(services), page.context, &window);
        // The roles' activity is handed straight to the view and is no part of the seeded page
        // state.
        view->setActivity(std::move(activity));
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(view);
        gallery.write(name, window, size);
    };

    // With neither a project nor an error, the default state stands for a page still loading.
    draw("projectpage-loading", {});
    ProjectPageState failed;
    failed.loadError = "The project is gone.";
    draw("projectpage-failed", failed);

    ProjectPageState team;
    team.project = test::teamProject();
    team.message = "One run is queued.";
    draw("projectpage-team", team, liveTeam());
    draw("projectpage-team-narrow", team, liveTeam(), std::nullopt, narrowSize);

    ProjectPageState paused = team;
    paused.project->paused = true;
    paused.message.reset();
    auto pausedTeam = liveTeam();
    // Pausing the project in its own state does not touch the activity, so each role is changed by
    // hand to match. The pm keeps its nextRunAt and lastRun, as only the state, the current run
    // and the queued run are altered.
    for (auto& role : pausedTeam) {
        role.state = RoleState::paused;
        role.current.reset();
        role.queued.reset();
    }
    draw("projectpage-team-paused", paused, pausedTeam);

    ProjectPageState empty;
    empty.project = test::teamProject();
    // Roles and goals are unset here, not set to empty values.
    empty.project->roles.reset();
    empty.project->goals.reset();
    draw("projectpage-team-empty", empty);

    ProjectPageState goals = team;
    goals.tab = ProjectTab::goals;
    goals.message.reset();
    draw("projectpage-goals", goals);
    draw("projectpage-goals-narrow", goals, {}, std::nullopt, narrowSize);

    ProjectPageState instructionsTab = goals;
    instructionsTab.tab = ProjectTab::instructions;
    InstructionsState shown;
    // The number after each text is its version: the project's text is at 3, the developer's at 1.
    shown.instructions = std::vector<Instruction>{
        {"project", "Keep every change small. Never touch billing without asking.", 3, "2026-03-01T10:00:00Z"},
        {"developer", "Small pull requests, with tests.", 1, "2026-02-20T10:00:00Z"}};
    // An empty list says that there are no messages, where an unset one would say that none are
    // known yet.
    shown.messages = std::vector<TeamMessage>{};
    // The form starts from the same moment as the clock in draw, and the two have to be changed
    // together.
    shown.messageForm = MessageForm::fresh(*parseTimestamp("2026-03-02T09:30:00Z"));
    draw("projectpage-instructions", instructionsTab, {}, shown);
    draw("projectpage-instructions-narrow", instructionsTab, {}, shown, narrowSize);

    ProjectPageState connections = goals;
    connections.tab = ProjectTab::connections;
    // The three connectors show one state each: ready, pending and failed. Later lines reach them
    // by position, so their order matters.
    connections.project->connectors = {test::connectorWithTools("c1", "ready", "Stripe", 8),
                                       test::connectorIn("c2", "pending", "Linear"),
                                       test::connectorIn("c3", "failed", "Search console")};
    // Index 2 is c3, the failed one, and the message gives its reason.
    connections.project->connectors[2].message = "The document at that address is not OpenAPI.";
    draw("projectpage-connections", connections);
    // Beside the sidebar of a window at its least size, with a tool described at length and named
    // long: the words wrap and the name is cut, and nothing of the tab leaves the window.
    auto narrow = connections;
    // The reference points into narrow's own project, so connections stays as drawn. Indexes 0 and
    // 1 are used unchecked, which the 8 tools asked for above allow.
    auto& described = narrow.project->connectors[0].tools;
    // The first piece is made a std::string because two plain literals cannot be joined with +.
    described[0].description = std::string("Lists the customers of the account, newest first, with their email, name, ") +
                               "address, default payment method and balance; filters by creation date, email or " +
                               "metadata, and pages through results a hundred at a time.";
    described[1].name = "retrieve_customer_payment_method_with_its_billing_details";
    draw("projectpage-connections-narrow", narrow, {}, std::nullopt, narrowSize);

    // The sheets, as the sheet host shows them.
    SheetStage stage;
    // The sheets are rendered straight from this project, with no page model behind them.
    auto project = test::teamProject();
    auto adding = RoleForm::newRole();
    adding.role = "researcher";
    auto* addSheet = new RoleSheet(adding, {});
    // The sheet is filled before it is presented, so the host sizes it with its content in place.
    // From present on the host owns it, and the next present destroys it, so the pointer must not
    // be used after that.
    addSheet->render(project, adding, false, std::nullopt);
    stage.present(addSheet);
    stage.write(gallery, "projectpage-role-add");
    // This edits the second role, and at throws if the sample team has fewer than two.
    auto editing = RoleForm::of(project.roles->at(1));
    auto* editSheet = new RoleSheet(editing, {});
    editSheet->render(project, editing, false, std::string("Set the repository first: Edit goals."));
    stage.present(editSheet);
    stage.write(gallery, "projectpage-role-edit");
    auto* goalsSheet = new GoalsSheet(std::string("studio-desk"), {});
    // The error is passed in, not worked out from the form, so the picture shows the message
    // whatever deadline the sample project holds.
    goalsSheet->render(GoalsForm::of(project), false, std::string("The deadline is a date: 2027-03-01."));
    stage.present(goalsSheet);
    stage.write(gallery, "projectpage-goals-sheet");
}

// Static initialisation puts drawProjectPage in the gallery's list, so no other code has to call
// it by name.
const GalleryPages::Entry entry{"projectpage", drawProjectPage};

}
}
