/*
 * Holds the state of one project's page: it fetches the project, sends edits and connection
 * actions, and folds their answers back into that state. A change raises the updates count when it
 * starts, and its success or failure path lowers it once. An answer that brings a changed project
 * outdates the running reads first, so an older read cannot put the former project back. Sheets
 * are numbered as they open, so an answer closes or marks only the sheet it was sent from. While
 * the state names a watched connection, an observer set up at creation keeps fetching the project
 * again.
 */
#include "TessarontKit/projectpage/ProjectPageModel.h"

#include "TessarontKit/connections/ConnectorCalls.h"
#include "TessarontKit/connections/RunnerCard.h"
#include "TessarontKit/projectpage/ProjectPageText.h"
#include "TessarontKit/projects/ProjectCalls.h"

#include <type_traits>
#include <utility>

namespace tessaront {

namespace {

// The project itself: what the page's reads fetch and its saves and connection actions change.
constexpr ReadKey projectData = "project";

}

// The observers are attached here and not in the constructor, because they need a weak pointer,
// which exists only once a shared_ptr owns the model.
std::shared_ptr<ProjectPageModel> ProjectPageModel::create(std::string projectId, ProjectRepository repository,
                                                           WorkContext context, std::function<void()> onSignedOut,
                                                           ConnectorKeys* keys, Elsewhere elsewhere) {
    auto model = std::shared_ptr<ProjectPageModel>(new ProjectPageModel(
        std::move(projectId), std::move(repository), context, std::move(onSignedOut), keys, std::move(elsewhere)));
    // The re-fetch follows the shown connection: every change of the state may change it.
    std::weak_ptr<ProjectPageModel> weak = model;
    // The model owns this subscription, so the callback holds it weakly; a shared pointer here
    // would form a cycle and keep the model alive.
    model->m_watch = model->observe([weak] {
        if (auto self = weak.lock())
            self->follow();
    });
    // A message sent from the tab is confirmed in the page's message line.
    model->m_sends = model->m_instructions->observe([weak] {
        auto self = weak.lock();
        if (!self)
            return;
        // The observer runs for other changes of the instructions' state too, such as a load;
        // comparing with the value last seen lets only a new send write the message.
        auto sent = self->m_instructions->state().sent;
        if (sent == self->m_sent)
            return;
        self->m_sent = sent;
        self->update([](State& next) { next.message = std::string(ProjectPageText::sent); });
    });
    return model;
}

// The base is built first and takes a copy of onSignedOut, which leaves the original to be moved
// into the instructions model. That model is built from m_repository and m_projectId, so both must
// be declared before it in the class.
ProjectPageModel::ProjectPageModel(std::string projectId, ProjectRepository repository, WorkContext context,
                                   std::function<void()> onSignedOut, ConnectorKeys* keys, Elsewhere elsewhere)
    : ModelFrame(context, &ProjectCalls::failure, onSignedOut), m_projectId(std::move(projectId)),
      m_repository(std::move(repository)), m_keys(keys), m_elsewhere(std::move(elsewhere)),
      m_instructions(std::make_unique<PageInstructions>(m_repository, m_projectId, context, std::move(onSignedOut))),
      m_followScope(context.queue, context.pool) {}

// The subscriptions go first, so no state change can start following again while the scope is
// being called off.
ProjectPageModel::~ProjectPageModel() {
    m_watch.reset();
    m_sends.reset();
    m_followScope.callOff();
}

// Options for a call that should finish even if the page is closed: they hold a shared pointer to
// the model, so the callbacks' this stays valid until the answer. It needs a model owned by a
// shared_ptr, as create gives.
ProjectPageModel::Options ProjectPageModel::outliving() {
    auto options = Options::toCaller();
    options.outlives = shared_from_this();
    return options;
}

// The failure path of runNow and the connection actions. A success returns at once, since its own
// handler has already lowered updates; lowering it here too would count one call twice. A failure
// without words lowers the count and keeps the message line as it is.
void ProjectPageModel::actionFailed(const Ended& ended) {
    if (ended.succeeded)
        return;
    update([&](State& next) {
        --next.updates;
        if (ended.message)
            next.message = ended.message;
    });
    failedElsewhere(ended.message);
}

// Reports a failure outside the page when the page is not on screen to show it. Nothing is passed
// on without words or without a receiver; the project's name is added only if the project has been
// loaded.
void ProjectPageModel::failedElsewhere(const std::optional<std::string>& words) {
    if (!words || onScreen() || !m_elsewhere)
        return;
    const auto& project = state().project;
    m_elsewhere(project ? ProjectPageText::elsewhere(project->name, *words) : *words);
}

// The one place that puts a project into the state, so projectVersion rises with each one, even
// when its content is equal to the last.
void ProjectPageModel::show(State& next, Project project) {
    next.project = std::move(project);
    ++next.projectVersion;
}

void ProjectPageModel::start() {
    loadProject();
    loadTab();
}

// Works only while no project is shown. The old error is cleared before the load, because a
// successful load does not clear it.
void ProjectPageModel::retry() {
    if (state().project)
        return;
    update([](State& next) { next.loadError.reset(); });
    loadProject();
}

void ProjectPageModel::loadProject() {
    update([](State& next) { next.loading = true; });
    performRead(
        projectData,
        [repository = m_repository, id = m_projectId](const CancellationToken& cancel) { return repository.get(id, cancel); },
        [](State& next, Project& project) {
            // Cleared in the same update that shows the project, so observers do not see the new
            // project still marked as loading.
            next.loading = false;
            show(next, std::move(project));
        },
        [this](const Ended& ended) {
            // A newer load settles Loading… itself.
            if (ended.superseded())
                return;
            update([&](State& next) {
                next.loading = false;
                if (ended.message)
                    next.loadError = ended.message;
            });
        },
        Options::toCaller());
}

void ProjectPageModel::selectTab(ProjectTab tab) {
    // Choosing the open tab again neither clears the message nor starts another load.
    if (state().tab == tab)
        return;
    // The message line speaks of what was done on the tab it was shown on ("One run is
    // queued.", "Sent. Roles answer in the journal."); another tab does not carry it along.
    update([tab](State& next) {
        next.tab = tab;
        next.message.reset();
    });
    loadTab();
}

void ProjectPageModel::loadTab() {
    if (state().tab == ProjectTab::instructions)
        m_instructions->loadTab();
}

// No call to follow is needed: the update notifies the observer from create, which checks the
// watched connection again.
void ProjectPageModel::selectConnector(std::optional<std::string> id) {
    update([&](State& next) { next.selectedConnector = std::move(id); });
}

// Runs after every state change, so it must return early when the watched connection is the same;
// otherwise each update would restart the waiting period and the next read might never come.
void ProjectPageModel::follow() {
    auto watched = state().watchedConnector();
    if (watched == m_watched)
        return;
    m_watched = std::move(watched);
    // The number marks one stretch of following. If it goes from 4 to 5, a timer or answer that
    // still carries 4 finds the mismatch and stops, even when the same connection is watched again
    // later.
    auto followed = ++m_followed;
    m_followScope.renew();
    if (m_watched)
        scheduleRead(followed);
}

// Plans one read after followPeriod; the end of that read plans the next, so two reads of one
// stretch do not overlap. The chain goes on after a failed or superseded read and breaks only when
// the number has moved on or the model is gone.
void ProjectPageModel::scheduleRead(std::uint64_t followed) {
    if (followed != m_followed)
        return;
    std::weak_ptr<ProjectPageModel> weak = weak_from_this();
    m_followScope.after(followPeriod, [weak, followed] {
        auto self = weak.lock();
        // Checked again because the watched connection may have changed, or the page closed, while
        // the timer ran.
        if (!self || followed != self->m_followed)
            return;
        auto* model = self.get();
        // The next read counts its period from this one's end; an answer that stops the following
        // (a ready connection) renews the scope right after and drops it. A failed read changes
        // nothing and says nothing.
        model->performRead(
            projectData,
            [repository = model->m_repository, id = model->m_projectId](const CancellationToken& cancel) {
                return repository.get(id, cancel);
            },
            [](State& next, Project& project) { show(next, std::move(project)); },
            [model, followed](const Ended&) { model->scheduleRead(followed); },
            Options::toCaller(model->m_followScope.token()));
    });
}

// Counts a change as running and clears the given text field; a null pointer to member leaves all
// text alone. Each caller must lower updates once when its call ends, on success and on failure
// alike, or the page stays busy.
void ProjectPageModel::beginUpdate(std::optional<std::string> State::*clear) {
    update([clear](State& next) {
        ++next.updates;
        if (clear)
            (next.*clear).reset();
    });
}

void ProjectPageModel::saveProject(ProjectInput input, FailureTo failureTo) {
    // Remembers which sheet is open now. If the save starts with number 3 and another sheet opens
    // as 4 before the answer, neither the closing nor the error below touches sheet 4.
    auto showing = state().sheetShowing;
    beginUpdate(&State::sheetError);
    // A pause or resume outlives the page; a sheet's save belongs to it.
    auto options = failureTo == FailureTo::sheetAndMessage ? outliving() : Options::toCaller();
    perform(
        [repository = m_repository, id = m_projectId, input = std::move(input)](const CancellationToken& cancel) {
            return repository.update(id, input, cancel);
        },
        [this, showing](State& next, Project& project) {
            // Must happen along with showing the saved project: a read sent before the save may
            // still answer with the project as it was.
            outdate(projectData);
            show(next, std::move(project));
            --next.updates;
            // The sheet that was open when the save started closes; one opened since stays.
            if (next.sheetShowing == showing) {
                next.roleForm.reset();
                next.goalsForm.reset();
            }
        },
        [this, showing, failureTo](const Ended& ended) {
            if (ended.succeeded)
                return;
            update([&](State& next) {
                --next.updates;
                if (!ended.message)
                    return;
                // A pause sent with no sheet open leaves its error here as well; openSheet clears
                // it before the next sheet is shown.
                if (next.sheetShowing == showing)
                    next.sheetError = ended.message;
                if (failureTo == FailureTo::sheetAndMessage)
                    next.message = ended.message;
            });
            if (failureTo == FailureTo::sheetAndMessage)
                failedElsewhere(ended.message);
        },
        std::move(options));
}

// Sends an input built from the whole shown project, so it can do nothing until one is loaded. A
// failure goes to the message line, or elsewhere when the page is off screen.
void ProjectPageModel::setPaused(bool paused) {
    if (!state().project)
        return;
    saveProject(inputPaused(*state().project, paused), FailureTo::sheetAndMessage);
}

void ProjectPageModel::runNow() {
    // The message line keeps its text until the answer replaces it.
    beginUpdate(nullptr);
    perform(
        [repository = m_repository, id = m_projectId](const CancellationToken& cancel) {
            return repository.run(id, std::nullopt, cancel);
        },
        [](State& next, RunQueued& queued) {
            // The success path lowers the count itself, because actionFailed leaves successes
            // alone.
            --next.updates;
            next.message = ProjectPageText::runsQueued(queued.jobs.size());
        },
        [this](const Ended& ended) { actionFailed(ended); }, outliving());
}

// Must be part of the update that sets the sheet's form. Raising the number cuts the new sheet off
// from saves still running for an earlier one; closing a sheet does not change it.
void ProjectPageModel::openSheet(State& next) {
    next.sheetError.reset();
    ++next.sheetShowing;
}

void ProjectPageModel::addRole() {
    if (!state().project)
        return;
    auto form = RoleForm::newRole();
    auto available = RoleForms::availableLibraryRoles(form, *state().project);
    // Preselects the first library role still available for this project; with none left the role
    // stays an empty string.
    form.role = available.empty() ? std::string() : std::string(available.front().role);
    update([&](State& next) {
        openSheet(next);
        next.roleForm = std::move(form);
    });
}

void ProjectPageModel::editRole(const RoleAssignment& assignment) {
    update([&](State& next) {
        openSheet(next);
        next.roleForm = RoleForm::of(assignment);
    });
}

// Ignored once the sheet is closed, since setting the form would open it again.
void ProjectPageModel::setRoleForm(RoleForm form) {
    if (!state().roleForm)
        return;
    update([&](State& next) { next.roleForm = std::move(form); });
}

void ProjectPageModel::saveRole() {
    const auto& current = state();
    if (!current.roleForm || !current.project)
        return;
    // The input is passed by value and so is complete before saveProject starts changing the state
    // that current refers to.
    saveProject(RoleForms::projectInput(*current.roleForm, *current.project));
}

void ProjectPageModel::removeRole() {
    const auto& current = state();
    // Only a form that edits an existing assignment can remove one; its editing value tells
    // inputRemovingRole which to leave out.
    if (!current.roleForm || !current.roleForm->editing || !current.project)
        return;
    saveProject(inputRemovingRole(*current.project, *current.roleForm->editing));
}

// Only hides the sheet: a save already sent is not called off, and its answer still updates the
// project.
void ProjectPageModel::closeRoleSheet() {
    update([](State& next) { next.roleForm.reset(); });
}

void ProjectPageModel::editGoals() {
    if (!state().project)
        return;
    update([](State& next) {
        openSheet(next);
        // The check above makes this dereference valid; the form starts from the project as shown
        // at this moment.
        next.goalsForm = GoalsForm::of(*next.project);
    });
}

void ProjectPageModel::setGoalsForm(GoalsForm form) {
    if (!state().goalsForm)
        return;
    update([&](State& next) { next.goalsForm = std::move(form); });
}

void ProjectPageModel::saveGoals() {
    const auto& current = state();
    if (!current.goalsForm || !current.project)
        return;
    auto check = GoalsForms::validate(*current.goalsForm, *current.project);
    // Input that does not pass is explained in the open sheet. No call is made, so updates is not
    // raised and the sheet stays open for correction.
    if (!check.input) {
        update([&](State& next) { next.sheetError = check.message; });
        return;
    }
    saveProject(std::move(*check.input));
}

void ProjectPageModel::closeGoalsSheet() {
    update([](State& next) { next.goalsForm.reset(); });
}

// Runs one connection call and puts its result into the shown project. It uses outliving options,
// so an action such as a removal still finishes and reports its failure after the page closes.
template <typename Call>
void ProjectPageModel::connectorAction(std::string connectorId, Call call) {
    beginUpdate(&State::message);
    perform(
        [call = std::move(call)](const CancellationToken& cancel) -> ConnectorChange {
            // A call may return a whole ConnectorChange, as removal does for its note, or just a
            // connector, which is wrapped here with no note. The choice is made at compile time
            // from the call's return type.
            if constexpr (std::is_same_v<decltype(call(cancel)), ConnectorChange>)
                return call(cancel);
            else
                return {call(cancel), std::nullopt};
        },
        [this, connectorId](State& next, ConnectorChange& change) {
            --next.updates;
            if (change.note)
                next.message = *change.note;
            // Without a loaded project there is nothing to merge into, yet the count and the note
            // above are still handled.
            if (!next.project)
                return;
            outdate(projectData);
            show(next, replacingConnector(*next.project, connectorId, change.connector));
        },
        [this](const Ended& ended) { actionFailed(ended); }, outliving());
}

std::shared_ptr<RunnerCardModel> ProjectPageModel::runnerCard(Connector connector, ConnectorKeys* keys,
                                                              ConnectorSignIn* signer) {
    return RunnerCardModel::make(context(), std::move(connector), keys, signer, connectionActions().refresh);
}

// Builds the callbacks the connection views use. They may be kept longer than the page, so they
// hold the model weakly and do nothing once it is gone.
ConnectionActions ProjectPageModel::connectionActions() {
    std::weak_ptr<ProjectPageModel> weak = weak_from_this();
    auto api = m_repository.api();
    auto id = m_projectId;
    // Each action runs only while the page lives; the call itself copies what it needs.
    auto with = [weak](auto act) {
        return [weak, act](auto&&... arguments) {
            if (auto self = weak.lock())
                act(*self, arguments...);
        };
    };
    ConnectionActions actions;
    actions.refresh = with([api, id](ProjectPageModel& self, const Connector& connector) {
        self.connectorAction(connector.id, [api, id, connector = connector.id](const CancellationToken& cancel) {
            return std::optional<Connector>(ConnectorCalls::refresh(api, id, connector, cancel));
        });
    });
    actions.remove = with([api, id](ProjectPageModel& self, const Connector& connector) {
        // Copied as a plain pointer into a call that can outlast the page, so the keys object must
        // live until that call ends.
        auto* keys = self.m_keys;
        self.connectorAction(connector.id, [api, id, keys, connector = connector.id](const CancellationToken& cancel) {
            ConnectorChange removed;
            // With a key store the removal also covers the keys and may return a note for the
            // message line; without one only the service is asked. The connector stays empty in
            // both cases.
            if (keys)
                removed.note = ConnectorCalls::removeEverywhere(api, *keys, id, connector, cancel);
            else
                ConnectorCalls::remove(api, id, connector, cancel);
            return removed;
        });
    });
    actions.groupMode = with([api, id](ProjectPageModel& self, const Connector& connector, const ToolGroup& group,
                                       const ToolMode& mode) {
        self.connectorAction(connector.id, [api, id, connector = connector.id, group, mode](const CancellationToken& cancel) {
            return std::optional<Connector>(ConnectorCalls::setGroupMode(api, id, connector, group, mode, cancel));
        });
    });
    actions.toolMode = with([api, id](ProjectPageModel& self, const Connector& connector, const ConnectorToolPolicy& tool,
                                      const std::optional<ToolMode>& mode) {
        self.connectorAction(connector.id,
                             [api, id, connector = connector.id, tool = tool.name, mode](const CancellationToken& cancel) {
                                 return std::optional<Connector>(
                                     ConnectorCalls::setToolMode(api, id, connector, tool, mode, cancel));
                             });
    });
    actions.confirm = with([api, id](ProjectPageModel& self, const Connector& connector, const ConnectorToolPolicy& tool) {
        self.connectorAction(connector.id, [api, id, connector = connector.id, tool = tool.name](const CancellationToken& cancel) {
            return std::optional<Connector>(ConnectorCalls::confirmTool(api, id, connector, tool, cancel));
        });
    });
    // The one action that sends nothing itself: it opens the edit sheet, and saveConnection makes
    // the call later.
    actions.edit = with([](ProjectPageModel& self, const Connector& connector) { self.editConnection(connector); });
    actions.confirmAll = with([api, id](ProjectPageModel& self, const Connector& connector,
                                        const std::vector<ConnectorToolPolicy>& tools) {
        std::vector<std::string> names;
        for (const auto& tool : tools)
            names.push_back(tool.name);
        self.connectorAction(connector.id, [api, id, connector = connector.id, names](const CancellationToken& cancel) {
            return std::optional<Connector>(ConnectorCalls::confirmAllTools(api, id, connector, names, cancel));
        });
    });
    return actions;
}

void ProjectPageModel::editConnection(const Connector& connector) {
    update([&](State& next) {
        openSheet(next);
        next.editForm = EditConnectionForm::fromConnector(connector);
    });
}

void ProjectPageModel::setEditForm(EditConnectionForm form) {
    if (!state().editForm)
        return;
    update([&](State& next) { next.editForm = std::move(form); });
}

void ProjectPageModel::saveConnection() {
    if (!state().editForm)
        return;
    // Copied because the form must reach the call as it was when saved; later typing changes only
    // the state.
    auto form = *state().editForm;
    auto showing = state().sheetShowing;
    beginUpdate(&State::sheetError);
    perform(
        [api = m_repository.api(), id = m_projectId, form](const CancellationToken& cancel) {
            return ConnectorCalls::update(api, id, form.id, form.settings(), cancel);
        },
        [this, showing](State& next, Connector& connector) {
            --next.updates;
            // The project may not be loaded; the sheet still closes and the count still falls.
            if (next.project) {
                outdate(projectData);
                show(next, replacingConnector(*next.project, connector.id, connector));
            }
            if (next.sheetShowing == showing)
                next.editForm.reset();
        },
        [this, showing](const Ended& ended) { sheetFailed(ended, showing); }, Options::toCaller());
}

void ProjectPageModel::closeEditSheet() {
    update([](State& next) { next.editForm.reset(); });
}

// Starts each time with an empty form, so nothing typed in an earlier, cancelled sheet returns,
// and asks for the suggestions again while the last ones stay visible.
void ProjectPageModel::openAddConnection() {
    update([](State& next) {
        openSheet(next);
        next.connectionForm = ConnectionForm{};
        next.connectionSheet = true;
    });
    loadSuggestions();
}

void ProjectPageModel::loadSuggestions() {
    // A failed read keeps the catalogue shown and says nothing.
    perform([api = m_repository.api()](const CancellationToken& cancel) { return ConnectorCalls::suggestions(api, cancel); },
            [](State& next, ConnectorSuggestionList& list) { next.suggestions = std::move(list.suggestions); }, {},
            Options::toCaller());
}

void ProjectPageModel::setConnectionForm(ConnectionForm form) {
    update([&](State& next) { next.connectionForm = std::move(form); });
}

void ProjectPageModel::addConnection() {
    auto input = state().connectionForm.input();
    auto showing = state().sheetShowing;
    beginUpdate(&State::sheetError);
    perform(
        [api = m_repository.api(), id = m_projectId, input](const CancellationToken& cancel) {
            return ConnectorCalls::create(api, id, input, cancel);
        },
        [this, showing](State& next, Connector& connector) {
            // The new connection goes through the same steps as a changed one: reads are outdated
            // first, then the project is replaced.
            --next.updates;
            if (next.project) {
                outdate(projectData);
                show(next, replacingConnector(*next.project, connector.id, connector));
            }
            if (next.sheetShowing == showing) {
                next.connectionSheet = false;
                next.connectionForm = ConnectionForm{};
            }
            // Selected even if the sheet was closed or another one opened meanwhile; the update
            // then lets follow check whether the selection needs watching.
            next.selectedConnector = connector.id;
        },
        [this, showing](const Ended& ended) { sheetFailed(ended, showing); }, Options::toCaller());
}

// The failure path of the two connection sheets, which writes neither the message line nor
// elsewhere. If sheet 2's save fails after sheet 3 has opened, updates falls by one and sheet 3
// shows no error.
void ProjectPageModel::sheetFailed(const Ended& ended, std::uint64_t showing) {
    if (ended.succeeded)
        return;
    update([&](State& next) {
        --next.updates;
        if (ended.message && next.sheetShowing == showing)
            next.sheetError = ended.message;
    });
}

void ProjectPageModel::closeAddSheet() {
    update([](State& next) { next.connectionSheet = false; });
}

}
