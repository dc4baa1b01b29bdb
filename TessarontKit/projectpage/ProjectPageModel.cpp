#include "TessarontKit/projectpage/ProjectPageModel.h"

#include "TessarontKit/connections/ConnectorCalls.h"
#include "TessarontKit/projectpage/ProjectPageText.h"
#include "TessarontKit/projects/ProjectCalls.h"

#include <type_traits>
#include <utility>

namespace tessaront {

std::shared_ptr<ProjectPageModel> ProjectPageModel::create(std::string projectId, ProjectRepository repository,
                                                           WorkContext context, std::function<void()> onSignedOut,
                                                           ConnectorKeys* keys) {
    auto model = std::shared_ptr<ProjectPageModel>(
        new ProjectPageModel(std::move(projectId), std::move(repository), context, std::move(onSignedOut), keys));
    // The re-fetch follows the shown connection: every change of the state may change it.
    std::weak_ptr<ProjectPageModel> weak = model;
    model->m_watch = model->observe([weak] {
        if (auto self = weak.lock())
            self->follow();
    });
    // A message sent from the tab is confirmed in the page's message line.
    model->m_sends = model->m_instructions->observe([weak] {
        auto self = weak.lock();
        if (!self)
            return;
        auto sent = self->m_instructions->state().sent;
        if (sent == self->m_sent)
            return;
        self->m_sent = sent;
        self->update([](State& next) { next.message = std::string(ProjectPageText::sent); });
    });
    return model;
}

ProjectPageModel::ProjectPageModel(std::string projectId, ProjectRepository repository, WorkContext context,
                                   std::function<void()> onSignedOut, ConnectorKeys* keys)
    : ModelFrame(context, &ProjectCalls::failure,
                 [this] {
                     // The frame runs this just before the call's end is told; the end then shows
                     // "Signed out." as every project call does.
                     m_signedOutNow = true;
                     if (m_onSignedOut)
                         m_onSignedOut();
                 }),
      m_projectId(std::move(projectId)), m_repository(std::move(repository)), m_onSignedOut(std::move(onSignedOut)), m_keys(keys),
      m_instructions(std::make_unique<PageInstructions>(m_repository, m_projectId, context, m_onSignedOut)),
      m_followScope(context.queue, context.pool) {}

ProjectPageModel::~ProjectPageModel() {
    m_watch.reset();
    m_sends.reset();
    m_followScope.callOff();
}

template <typename Call, typename Apply, typename Failed>
void ProjectPageModel::call(Call call, Apply apply, Failed failed, CancellationToken caller) {
    Options options;
    options.shown = FailureShown::toCaller;
    options.caller = std::move(caller);
    perform(std::move(call), std::move(apply),
            [this, failed = std::move(failed)](const Ended& ended) mutable {
                bool signedOut = std::exchange(m_signedOutNow, false);
                if (ended.succeeded)
                    return;
                std::optional<std::string> words = ended.message;
                if (!words && signedOut)
                    words = std::string(ProjectCalls::signedOut);
                failed(words);
            },
            options);
}

void ProjectPageModel::start() {
    loadProject();
    loadTab();
}

void ProjectPageModel::retry() {
    if (state().project)
        return;
    update([](State& next) { next.loadError.reset(); });
    loadProject();
}

void ProjectPageModel::loadProject() {
    auto ticket = startRead(m_projectReads);
    update([](State& next) { next.loading = true; });
    call([repository = m_repository, id = m_projectId](const CancellationToken& cancel) { return repository.get(id, cancel); },
         [this, ticket](State& next, Project& project) {
             if (ticket == m_projectReads.latest)
                 next.loading = false;
             if (current(m_projectReads, ticket)) {
                 next.project = std::move(project);
                 ++next.projectVersion;
             }
         },
         [this, ticket](const std::optional<std::string>& words) {
             if (ticket != m_projectReads.latest)
                 return;
             update([&](State& next) {
                 next.loading = false;
                 if (words)
                     next.loadError = *words;
             });
         });
}

void ProjectPageModel::selectTab(ProjectTab tab) {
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

void ProjectPageModel::selectConnector(std::optional<std::string> id) {
    update([&](State& next) { next.selectedConnector = std::move(id); });
}

void ProjectPageModel::follow() {
    auto watched = state().watchedConnector();
    if (watched == m_watched)
        return;
    m_watched = std::move(watched);
    auto followed = ++m_followed;
    m_followScope.renew();
    if (m_watched)
        scheduleRead(followed);
}

void ProjectPageModel::scheduleRead(std::uint64_t followed) {
    if (followed != m_followed)
        return;
    std::weak_ptr<ProjectPageModel> weak = weak_from_this();
    m_followScope.after(followPeriod, [weak, followed] {
        auto self = weak.lock();
        if (!self || followed != self->m_followed)
            return;
        auto ticket = self->startRead(self->m_projectReads);
        auto* model = self.get();
        model->call(
            [repository = model->m_repository, id = model->m_projectId](const CancellationToken& cancel) {
                return repository.get(id, cancel);
            },
            [model, ticket, followed](State& next, Project& project) {
                if (model->current(model->m_projectReads, ticket)) {
                    next.project = std::move(project);
                    ++next.projectVersion;
                }
                // The next read counts its period from this one's end; an answer that stops the
                // following (a ready connection) renews the scope right after and drops it.
                model->scheduleRead(followed);
            },
            [model, followed](const std::optional<std::string>&) { model->scheduleRead(followed); },
            model->m_followScope.token());
    });
}

void ProjectPageModel::beginUpdate(std::optional<std::string> State::*clear) {
    update([clear](State& next) {
        ++next.updates;
        if (clear)
            (next.*clear).reset();
    });
}

void ProjectPageModel::saveProject(ProjectInput input, FailureTo failureTo) {
    auto showing = state().sheetShowing;
    beginUpdate(&State::sheetError);
    call([repository = m_repository, id = m_projectId, input = std::move(input)](const CancellationToken& cancel) {
             return repository.update(id, input, cancel);
         },
         [this, showing](State& next, Project& project) {
             wrote(m_projectReads);
             next.project = std::move(project);
             ++next.projectVersion;
             --next.updates;
             // The sheet that was open when the save started closes; one opened since stays.
             if (next.sheetShowing == showing) {
                 next.roleForm.reset();
                 next.goalsForm.reset();
             }
         },
         [this, showing, failureTo](const std::optional<std::string>& words) {
             update([&](State& next) {
                 --next.updates;
                 if (!words)
                     return;
                 if (next.sheetShowing == showing)
                     next.sheetError = *words;
                 if (failureTo == FailureTo::sheetAndMessage)
                     next.message = *words;
             });
         });
}

void ProjectPageModel::setPaused(bool paused) {
    if (!state().project)
        return;
    saveProject(inputPaused(*state().project, paused), FailureTo::sheetAndMessage);
}

void ProjectPageModel::runNow() {
    // The message line keeps its text until the answer replaces it.
    beginUpdate(nullptr);
    call([repository = m_repository, id = m_projectId](const CancellationToken& cancel) {
             return repository.run(id, std::nullopt, cancel);
         },
         [](State& next, RunQueued& queued) {
             --next.updates;
             next.message = ProjectPageText::runsQueued(queued.jobs.size());
         },
         [this](const std::optional<std::string>& words) {
             update([&](State& next) {
                 --next.updates;
                 if (words)
                     next.message = *words;
             });
         });
}

void ProjectPageModel::openSheet(State& next) {
    next.sheetError.reset();
    ++next.sheetShowing;
}

void ProjectPageModel::addRole() {
    if (!state().project)
        return;
    auto form = RoleForm::newRole();
    auto available = RoleForms::availableLibraryRoles(form, *state().project);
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

void ProjectPageModel::setRoleForm(RoleForm form) {
    if (!state().roleForm)
        return;
    update([&](State& next) { next.roleForm = std::move(form); });
}

void ProjectPageModel::saveRole() {
    const auto& current = state();
    if (!current.roleForm || !current.project)
        return;
    saveProject(RoleForms::projectInput(*current.roleForm, *current.project));
}

void ProjectPageModel::removeRole() {
    const auto& current = state();
    if (!current.roleForm || !current.roleForm->editing || !current.project)
        return;
    saveProject(inputRemovingRole(*current.project, *current.roleForm->editing));
}

void ProjectPageModel::closeRoleSheet() {
    update([](State& next) { next.roleForm.reset(); });
}

void ProjectPageModel::editGoals() {
    if (!state().project)
        return;
    update([](State& next) {
        openSheet(next);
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
    if (!check.input) {
        update([&](State& next) { next.sheetError = check.message; });
        return;
    }
    saveProject(std::move(*check.input));
}

void ProjectPageModel::closeGoalsSheet() {
    update([](State& next) { next.goalsForm.reset(); });
}

template <typename Call>
void ProjectPageModel::connectorAction(std::string connectorId, Call call) {
    beginUpdate(&State::message);
    this->call(
        [call = std::move(call)](const CancellationToken& cancel) -> ConnectorChange {
            if constexpr (std::is_same_v<decltype(call(cancel)), ConnectorChange>)
                return call(cancel);
            else
                return {call(cancel), std::nullopt};
        },
        [this, connectorId](State& next, ConnectorChange& change) {
            --next.updates;
            if (change.note)
                next.message = *change.note;
            if (!next.project)
                return;
            wrote(m_projectReads);
            next.project = replacingConnector(*next.project, connectorId, change.connector);
            ++next.projectVersion;
        },
        [this](const std::optional<std::string>& words) {
            update([&](State& next) {
                --next.updates;
                if (words)
                    next.message = *words;
            });
        });
}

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
        auto* keys = self.m_keys;
        self.connectorAction(connector.id, [api, id, keys, connector = connector.id](const CancellationToken& cancel) {
            ConnectorChange removed;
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
    auto form = *state().editForm;
    auto showing = state().sheetShowing;
    beginUpdate(&State::sheetError);
    call([api = m_repository.api(), id = m_projectId, form](const CancellationToken& cancel) {
             return ConnectorCalls::update(api, id, form.id, form.settings(), cancel);
         },
         [this, showing](State& next, Connector& connector) {
             --next.updates;
             if (next.project) {
                 wrote(m_projectReads);
                 next.project = replacingConnector(*next.project, connector.id, connector);
                 ++next.projectVersion;
             }
             if (next.sheetShowing == showing)
                 next.editForm.reset();
         },
         [this, showing](const std::optional<std::string>& words) {
             update([&](State& next) {
                 --next.updates;
                 if (words && next.sheetShowing == showing)
                     next.sheetError = *words;
             });
         });
}

void ProjectPageModel::closeEditSheet() {
    update([](State& next) { next.editForm.reset(); });
}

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
    call([api = m_repository.api()](const CancellationToken& cancel) { return ConnectorCalls::suggestions(api, cancel); },
         [](State& next, ConnectorSuggestionList& list) { next.suggestions = std::move(list.suggestions); },
         [](const std::optional<std::string>&) {});
}

void ProjectPageModel::setConnectionForm(ConnectionForm form) {
    update([&](State& next) { next.connectionForm = std::move(form); });
}

void ProjectPageModel::addConnection() {
    auto input = state().connectionForm.input();
    auto showing = state().sheetShowing;
    beginUpdate(&State::sheetError);
    call([api = m_repository.api(), id = m_projectId, input](const CancellationToken& cancel) {
             return ConnectorCalls::create(api, id, input, cancel);
         },
         [this, showing](State& next, Connector& connector) {
             --next.updates;
             if (next.project) {
                 wrote(m_projectReads);
                 next.project = replacingConnector(*next.project, connector.id, connector);
                 ++next.projectVersion;
             }
             if (next.sheetShowing == showing) {
                 next.connectionSheet = false;
                 next.connectionForm = ConnectionForm{};
             }
             next.selectedConnector = connector.id;
         },
         [this, showing](const std::optional<std::string>& words) {
             update([&](State& next) {
                 --next.updates;
                 if (words && next.sheetShowing == showing)
                     next.sheetError = *words;
             });
         });
}

void ProjectPageModel::closeAddSheet() {
    update([](State& next) { next.connectionSheet = false; });
}

}
