// ProjectPageModel: the page of one project, on the GUI thread. It loads the project (and again on
// "Try again"), loads the Instructions tab's data each time that tab opens, re-reads the project
// every 5 s while the connection the Connections tab shows is pending or waiting for a sign-in,
// and sends every change as one call whose answer replaces what the page shows. The project's
// reads are the frame's keyed reads, so a slow re-fetch cannot undo a save. Run now, pause and
// resume and the connection actions outlive the page: they run in the signed-in account's scope,
// and a failure that ends while no view shows the page goes to the line given for it elsewhere.
#pragma once

#include "TessarontKit/app/ModelFrame.h"
#include "TessarontKit/connections/ConnectionActions.h"
#include "TessarontKit/projectpage/ProjectPageState.h"
#include "TessarontKit/projectpage/PageInstructions.h"
#include "TessarontKit/projects/ProjectRepository.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tessaront {

class ConnectorKeys;
class ConnectorSignIn;
class RunnerCardModel;

class ProjectPageModel : public ModelFrame<ProjectPageState>, public std::enable_shared_from_this<ProjectPageModel> {
public:
    using State = ProjectPageState;

    // How long the page waits between two reads of a followed connection's project.
    static constexpr std::chrono::seconds followPeriod{5};

    // Where the failure of an action that outlived the page goes while no view shows the page.
    using Elsewhere = std::function<void(std::string message)>;

    // keys: this computer's connection keys, forgotten with a removed connection; none: nothing
    // is kept here to forget. elsewhere: none, such a failure shows on the page alone.
    static std::shared_ptr<ProjectPageModel> create(std::string projectId, ProjectRepository repository,
                                                    WorkContext context, std::function<void()> onSignedOut,
                                                    ConnectorKeys* keys = nullptr, Elsewhere elsewhere = {});
    ~ProjectPageModel() override;

    const std::string& projectId() const { return m_projectId; }
    // A view shows the page until showing is called off.
    void appeared(CancellationToken showing) { m_showing = std::move(showing); }
    bool onScreen() const { return m_showing && !m_showing->isCancelled(); }
    // The Instructions tab's instructions, messages and sheet; loaded each time the tab opens.
    PageInstructions& instructions() { return *m_instructions; }

    // The page is shown: loads the project and the open tab's data.
    void start();
    // After a failed load: loads the project again.
    void retry();
    // Opens a tab; the Instructions tab loads its data each time it opens.
    void selectTab(ProjectTab tab);
    // The connection shown beside the Connections tab's list.
    void selectConnector(std::optional<std::string> id);

    // Where the words of a failed update go besides the open sheet's error line.
    enum class FailureTo { sheet, sheetAndMessage };
    // Sends input, the whole settings of the project, as its update; the answer replaces the
    // project and closes the role or goals sheet that was open when the save started.
    void saveProject(ProjectInput input, FailureTo failureTo = FailureTo::sheet);
    // The pause switch: pausing sends "paused" true, resuming leaves the key out. A failure
    // shows in the message line; the switch keeps showing the stored project.
    void setPaused(bool paused);
    // The role sheet: a new role (the first library role the team lacks, A1, Claude Code) or one
    // assignment; the form as the sheet edits it; saving sends the team with it, removing sends
    // the team without it, both closing the sheet on success.
    void addRole();
    void editRole(const RoleAssignment& assignment);
    void setRoleForm(RoleForm form);
    void saveRole();
    void removeRole();
    void closeRoleSheet();
    // The goals sheet: the project's settings as a form; a form the checks refuse shows their
    // message and sends nothing.
    void editGoals();
    void setGoalsForm(GoalsForm form);
    void saveGoals();
    void closeGoalsSheet();
    // What the connection views report through: each makes one connector call and puts the
    // connection it answers into the project (a removal takes it out); failures go to the message
    // line. "Edit" opens the edit sheet.
    ConnectionActions connectionActions();
    // The card of a connection that is not ready yet, over this computer's keys and sign-in (none
    // on any other computer); each of its successes refreshes the connection through the page.
    std::shared_ptr<RunnerCardModel> runnerCard(Connector connector, ConnectorKeys* keys, ConnectorSignIn* signer);
    void editConnection(const Connector& connector);
    void setEditForm(EditConnectionForm form);
    void saveConnection();
    void closeEditSheet();
    // The add sheet: a fresh form, and the catalogue read again.
    void openAddConnection();
    void setConnectionForm(ConnectionForm form);
    void addConnection();
    void closeAddSheet();
    // Asks for a run of the whole project now; the answer's job count goes to the message line.
    void runNow();

private:
    ProjectPageModel(std::string projectId, ProjectRepository repository, WorkContext context,
                     std::function<void()> onSignedOut, ConnectorKeys* keys, Elsewhere elsewhere);
    // What a connector call gives: the connection as the service now has it (none: removed), and
    // what went wrong on this computer after the service's change, for the message line.
    struct ConnectorChange {
        std::optional<Connector> connector;
        std::optional<std::string> note;
    };
    // One connector call for the connection of connectorId (giving the connection, or a whole
    // change); its answer replaces the connection.
    template <typename Call>
    void connectorAction(std::string connectorId, Call call);
    void loadSuggestions();

    // An action the person expects to end after leaving the page; its failure goes to the page,
    // and elsewhere too while no view shows the page.
    Options outliving();
    // An action of the message line failed (Run now, a connection action): its words there.
    void actionFailed(const Ended& ended);
    void failedElsewhere(const std::optional<std::string>& words);
    // A sheet's save failed: its words go to the error line of that sheet, when it is still open.
    void sheetFailed(const Ended& ended, std::uint64_t showing);
    // Puts project into the page: a read's answer, or a write's (which outdates the reads under way).
    static void show(State& next, Project project);

    void loadProject();
    void loadTab();
    void follow();
    void scheduleRead(std::uint64_t followed);
    // Counts an update as started and clears the error field it reports to.
    void beginUpdate(std::optional<std::string> State::*clear);
    // A sheet opens: its error line starts empty and it gets the next number.
    static void openSheet(State& next);

    std::string m_projectId;
    ProjectRepository m_repository;
    ConnectorKeys* m_keys = nullptr;
    Elsewhere m_elsewhere;
    std::optional<CancellationToken> m_showing;
    std::optional<std::string> m_watched;
    std::uint64_t m_followed = 0;
    std::unique_ptr<PageInstructions> m_instructions;
    std::int64_t m_sent = 0;
    WorkScope m_followScope;
    Subscription m_watch;
    Subscription m_sends;
};

}
