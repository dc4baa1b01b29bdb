// The projects family in the gallery: the project list (empty, one project running, several with
// a paused one and open questions, a failed load), the new-project sheet (its two steps, busy and
// a failure), the Instructions tab in both layouts with project and role instructions, the
// instruction sheet with its versions, and the message sheet with recent messages.
#include "Gallery.h"

#include "TessarontKit/inbox/InboxModel.h"
#include "TessarontScreens/projects/InstructionSheet.h"
#include "TessarontScreens/projects/InstructionsTab.h"
#include "TessarontScreens/projects/MessageSheet.h"
#include "TessarontScreens/projects/NewProjectSheet.h"
#include "TessarontScreens/projects/ProjectsView.h"
#include "tests/support/InboxSamples.h"
#include "tests/support/InlineWorkPool.h"
#include "tests/support/ManualMainQueue.h"
#include "TessarontScreens/controls/Palette.h"
#include "TessarontScreens/controls/Styling.h"
#include "tests/support/RouteTransport.h"

#include <QVBoxLayout>

namespace tessaront {
namespace {

// Each call gives a new client with its own transport, and no routes are added to it. The models
// made from it are only seeded, so the address is never asked for anything here.
ApiClient galleryClient() {
    return ApiClient("https://api.tessaront.com", std::make_shared<test::RouteTransport>(),
                     [](TokenRefresh, const CancellationToken&) { return std::optional<std::string>("id"); });
}

// The one present moment for this family, used by the clocks and by the new message form. The
// sample dates are chosen around it, so moving it changes which of them lie in the past.
Instant galleryNow() { return *parseTimestamp("2026-12-23T09:30:00Z"); }

// Builds a project whose role list is always set, even when it is empty.
Project sampleProject(std::string id, std::string name, std::vector<std::string> roles) {
    auto project = test::project(std::move(id), std::move(name));
    // The list has to exist before the loop adds to it through the optional. With no names given,
    // as for Drift, it stays set and empty.
    project.roles = std::vector<RoleAssignment>{};
    for (auto& role : roles)
        project.roles->push_back(RoleAssignment{std::move(role)});
    return project;
}

// One view follows one model through four seeds, and each seed replaces the state before it.
void drawList(Gallery& gallery) {
    test::InlineWorkPool pool;
    test::ManualMainQueue queue;
    auto model = InboxModel::create(InboxRepository(galleryClient()), WorkContext{queue, pool}, [] {});
    auto clock = WallClock::stopped(galleryNow(), *date::locate_zone("UTC"));
    ProjectsView view(model, false, [] {}, [](const Project&) {}, clock);
    const QSize size{1280 - 241, 800};

    model->seed(InboxState{});
    gallery.write("projects-list-empty", view, size);

    auto harbor = sampleProject("harbor", "Harbor Shop", {"developer", "pm", "analyst"});
    InboxState one({}, {harbor});
    // The running role belongs to harbor and is used again in the longer list, so harbor has to be
    // in both.
    auto running = test::roleIn("running", "harbor");
    one.activity = {running};
    model->seed(one);
    gallery.write("projects-list-running", view, size);

    auto mill = sampleProject("mill", "mill tea", {"content-seo"});
    mill.paused = true;
    auto quay = sampleProject("quay", "Quay Bikes", {"developer", "user-voice"});
    auto drift = sampleProject("drift", "Drift", {});
    // Two open questions belong to quay and one to harbor, while mill and drift have none, so the
    // rows differ in their counts.
    InboxState several({test::escalation("e1", "open", "quay"), test::escalation("e2", "open", "quay"),
                        test::escalation("e3", "open", "harbor")},
                       {harbor, mill, quay, drift});
    several.activity = {running};
    model->seed(several);
    gallery.write("projects-list-several", view, size);

    InboxState failed;
    // The error is set with no projects beside it, so this is a first load that failed and not a
    // list that could not be refreshed.
    failed.work.error = "No connection. Check the network and try again.";
    model->seed(failed);
    gallery.write("projects-list-error", view, size);
}

void drawNewProject(Gallery& gallery) {
    test::InlineWorkPool pool;
    test::ManualMainQueue queue;
    // The stage comes after the pool and the queue, so the last sheet and the model it holds are
    // destroyed before them.
    SheetStage stage;
    auto draw = [&](const QString& name, const std::function<void(NewProjectState&)>& change) {
        // Each picture gets a new sheet, which holds its own model, and the callbacks do nothing
        // or answer with no value. Nothing typed or seeded for one picture can reach the next.
        auto* sheet = new NewProjectSheet(
            {std::make_unique<NewProjectModel>(ProjectRepository(galleryClient()), WorkContext{queue, pool}, [] {}),
             std::string("studio-desk"), [](const std::optional<QString>&) { return std::nullopt; },
             [](const std::string&) {}},
            [] {});
        NewProjectState state;
        // The change is made to a default state, so each call has to give every value its picture
        // needs. That is why the busy and error pictures set the name and path again.
        change(state);
        // The seed comes after the sheet is built and before it is presented, so the sheet has
        // taken on its state by the time the host fits it.
        sheet->model().seed(state);
        stage.present(sheet);
        stage.write(gallery, name);
    };
    draw("new-project-empty", [](NewProjectState&) {});
    draw("new-project-typed", [](NewProjectState& state) {
        state.form.name = "Acme App";
        state.form.repositoryPath = "/home/sam/code/acme-app";
    });
    draw("new-project-busy", [](NewProjectState& state) {
        state.form.name = "Acme App";
        state.form.repositoryPath = "/home/sam/code/acme-app";
        state.form.busy = true;
    });
    draw("new-project-error", [](NewProjectState& state) {
        state.form.name = "Acme App";
        state.form.repositoryPath = "~/code/acme-app";
        state.form.error = "Check the name and the path.";
    });
    // The created project in the form is what stands for the second step. Busy and error keep
    // their defaults.
    draw("new-project-ready", [](NewProjectState& state) {
        CreatedProject created;
        created.id = "p_7Hc2";
        created.name = "Acme App";
        created.createdAt = "2026-12-23T09:30:00Z";
        created.webhookSecret = "whsec_9f2c41d07b5e4a8c93e1f6a2d0b7c5e8";
        state.form.name = "Acme App";
        state.form.created = created;
    });
}

// The pm has an entry with an empty text, which is not the same as having no entry. Harbor's
// growth role, added in drawInstructions, has none, so one picture covers a role with text, one
// with empty text and one without any.
std::vector<Instruction> sampleInstructions() {
    return {{"project", "Keep pull requests small and explain every change to pricing in plain words.", 3,
             "2026-12-05T23:30:00Z"},
            {"developer", "Run the payment tests before every push.\nNever touch the billing schema.", 2,
             "2026-11-28T08:00:00Z"},
            {"pm", "", 1, "2026-11-20T08:00:00Z"}};
}

// The newer message comes first. At galleryNow, 23 December, the first one's day, the 27th, is
// still ahead and the second one's, the 20th, has passed. The flags true and false agree with that
// and are not worked out from the dates.
std::vector<TeamMessage> sampleMessages() {
    return {{"m2", std::string("developer"), "Fix the declined-card retry before Friday.", "2026-12-27", true,
             "2026-12-22T10:00:00Z", {{"developer", "Shipped the fix on tessaront/developer/job-1042.", ""}}},
            {"m1", std::nullopt, "Focus on onboarding this week.", "2026-12-20", false, "2026-12-14T09:00:00Z",
             {{"pm", "Planned three onboarding tasks.", ""}, {"analyst", "Trial starts are up 4 %.", ""}}}};
}

void drawInstructions(Gallery& gallery) {
    auto project = sampleProject("harbor", "Harbor Shop", {"developer", "pm", "growth"});
    auto form = MessageForm::fresh(galleryNow());
    form.to = "developer";
    // The values are given by position, so their order must follow the fields of Shown. The last
    // two stand for not busy and no error.
    InstructionsTab::Shown shown{project, sampleInstructions(), std::nullopt, sampleMessages(), form, false, std::nullopt};

    auto page = [&](const QString& name, bool compact, const InstructionsTab::Shown& state, QSize size) {
        QWidget frame;
        Styling::fillBackground(frame, Palette::background());
        auto* layout = new QVBoxLayout(&frame);
        // The side margins follow the layout: the wide page keeps 1039 - 80 = 959 pixels for the
        // tab, the compact one 420 - 32 = 388.
        layout->setContentsMargins(compact ? 16 : 40, 24, compact ? 16 : 40, 24);
        auto* tab = new InstructionsTab(compact, {}, WallClock::stopped(galleryNow(), *date::locate_zone("UTC")), &frame);
        tab->set(state);
        layout->addWidget(tab);
        // The stretch takes the height left over, so the tab keeps to the top and is not pulled to
        // fill the frame.
        layout->addStretch(1);
        gallery.write(name, frame, size);
    };
    page("instructions-tab-wide", false, shown, {1039, 760});
    page("instructions-tab-compact", true, shown, {420, 760});
    auto loading = shown;
    // Unset instructions stand for loading, while the set but empty list below stands for none
    // written. The messages stay, so only this part of the tab is waiting.
    loading.instructions.reset();
    page("instructions-tab-loading", false, loading, {1039, 420});
    auto empty = shown;
    empty.instructions = std::vector<Instruction>{};
    empty.project = sampleProject("drift", "Drift", {});
    empty.messages.reset();
    empty.sendError = "Tessaront is not answering. Try again.";
    // The project now has no roles, so the developer chosen in the form has to go too. The text
    // stays, as it would after a failed send.
    empty.messageForm.to.reset();
    empty.messageForm.text = "Look at the refund emails.";
    page("instructions-tab-empty", false, empty, {1039, 520});

    SheetStage stage;
    // Makes a new sheet each time and hands it to the stage, which destroys the one before. The
    // busy flag and the error are given by the caller, since no model stands behind this sheet.
    auto sheetPicture = [&](const QString& name, const InstructionForm& edited, bool busy, std::optional<std::string> error) {
        auto* sheet = new InstructionSheet({});
        sheet->set(edited, busy, error);
        stage.present(sheet);
        stage.write(gallery, name);
    };
    auto edited = InstructionForm::forScope("developer", sampleInstructions());
    // The newest version takes the form's text as it is now, so this must come before the text is
    // added to below. Until then the editor and version 2 agree.
    edited.versions = {{"developer", edited.text, 2, "2026-11-28T08:00:00Z"},
                       {"developer", "", 1, "2026-11-21T08:00:00Z"},
                       {"developer", "Open small pull requests.", 0, "2026-11-14T08:00:00Z"}};
    sheetPicture("instruction-sheet", edited, false, std::nullopt);
    // From here the text differs from version 2, as an edit not yet saved would. The error and
    // saving pictures both use it.
    edited.text += "\nAsk before any migration.";
    sheetPicture("instruction-sheet-error", edited, false, std::string("The project is paused."));
    sheetPicture("instruction-sheet-saving", edited, true, std::nullopt);

    auto* messages = new MessageSheet({}, WallClock::stopped(galleryNow(), *date::locate_zone("UTC")));
    // The same form and messages as in the tab, so the two pictures can be compared.
    messages->set(project, form, sampleMessages(), false, std::nullopt);
    stage.present(messages);
    stage.write(gallery, "message-sheet");
}

// Each part makes its own models and sheets, so the order here sets only the order of the
// pictures.
void drawProjects(Gallery& gallery) {
    drawList(gallery);
    drawNewProject(gallery);
    drawInstructions(gallery);
}

const GalleryPages::Entry entry{"projects", drawProjects};

}
}
