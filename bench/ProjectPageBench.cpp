// The project page with 20 roles and 20 connections of 300 tools each on a real display (run by
// bench/project-page.sh under Xvfb with the xcb platform): the time from the service's answer
// (its JSON text) to the page's first frame, decoded into the page's state and painted; the time
// of each tab switch to its painted frame; and the resident memory the page added. Prints one
// line per figure.
#include "ScreenBench.h"
#include "tests/support/TestPageContext.h"

#include "TessarontKit/projectpage/ProjectPageModel.h"
#include "TessarontScreens/controls/SheetHost.h"
#include "TessarontScreens/controls/Theme.h"
#include "TessarontScreens/projectpage/ProjectPageView.h"
#include "contracts/RecordCoding.h"

#include <QApplication>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <string>

namespace tessaront {
namespace {

using namespace bench;

std::string answerText(int roles, int connections, int tools) {
    Project project;
    project.id = "p1";
    project.name = "Acme App";
    project.createdAt = "2026-01-01T00:00:00Z";
    project.repositoryPath = "/home/ada/code/acme-app";
    project.goals = std::vector<Goal>{{"Get the first paying customers.", "Paying organizations", 10.0, "2027-03-01"}};
    project.reservedForHuman = std::vector<std::string>{"Prices", "Hiring"};
    project.roles = std::vector<RoleAssignment>{};
    for (int i = 0; i < roles; ++i) {
        RoleAssignment role;
        // The first nine roles come from the library and the rest are named "custom-9" and up.
        // activityOf() names them by the same rule, which is how an activity finds its role;
        // change both together.
        role.role = i < 9 ? std::string(roleLibrary[std::size_t(i)].role) : "custom-" + std::to_string(i);
        // The remainder keeps the hour to one digit after the written 0: role 12 gets "daily
        // 02:30".
        role.every = "daily 0" + std::to_string(i % 10) + ":30";
        role.autonomy = AutonomyLevel::a1;
        project.roles->push_back(role);
    }
    for (int c = 0; c < connections; ++c) {
        Connector connector;
        connector.id = "c" + std::to_string(c);
        connector.name = "Connection " + std::to_string(c);
        connector.kind = ConnectorKind::rest;
        connector.source = "https://api" + std::to_string(c) + ".example.com/openapi.json";
        connector.status = ConnectorStatus::ready;
        connector.groups = {ToolMode::alwaysAllow, ToolMode::needsApproval};
        for (int t = 0; t < tools; ++t) {
            ConnectorToolPolicy tool;
            // Even numbers are reading tools and odd ones writing tools; the name, group and
            // effective mode all follow that split, and the update rounds in run() count on it.
            tool.name = (t % 2 ? "create_item_" : "list_items_") + std::to_string(t);
            tool.description = "GET /v1/items/" + std::to_string(t) + " with the items of the account, page by page.";
            tool.group = t % 2 ? ToolGroup::write : ToolGroup::readOnly;
            // 64 times one letter from a to f: tool 7 gets all "b". Tools six apart share a
            // fingerprint.
            tool.fingerprint = std::string(64, char('a' + t % 6));
            tool.effectiveMode = t % 2 ? ToolMode::needsApproval : ToolMode::alwaysAllow;
            // Tools 0, 7, 14 and so on up to 294 are new, 43 of a connection's 300.
            tool.state = t % 7 == 0 ? ToolState::new_ : ToolState::confirmed;
            connector.tools.push_back(std::move(tool));
        }
        project.connectors.push_back(std::move(connector));
    }
    return encode(project);
}

std::vector<RoleActivity> activityOf(int roles) {
    std::vector<RoleActivity> activity;
    for (int i = 0; i < roles; ++i) {
        RoleActivity entry;
        entry.projectId = "p1";
        entry.role = i < 9 ? std::string(roleLibrary[std::size_t(i)].role) : "custom-" + std::to_string(i);
        entry.state = i % 3 ? RoleState::idle : RoleState::running;
        // Only a running role has a current run: roles 0, 3, 6 and on to 18, seven of the 20.
        if (!(i % 3))
            entry.current = CurrentRun{"j" + std::to_string(i), RunTrigger::schedule, "2026-03-02T09:00:00Z"};
        activity.push_back(entry);
    }
    return activity;
}

// Pending events go first, so layout is up to date when repaint() paints. Since repaint() returns
// only after painting, a clock read after this call covers the whole frame.
void frame(QWidget& window) {
    QApplication::processEvents();
    window.repaint();
}

int run(int argc, char** argv) {
    QApplication application(argc, argv);
    Theme::apply(application);
    IdleQueue queue;
    IdlePool pool;
    ApiClient api("http://127.0.0.1:9", std::make_shared<NoTransport>(),
                  [](TokenRefresh, const CancellationToken&) { return std::optional<std::string>("id"); });
    // 20 connections of 300 tools make 6,000 tools. The text is built before the memory baseline
    // and before any clock starts, so neither its making nor its size counts in the later figures.
    auto text = answerText(20, 20, 300);
    std::printf("answer: %.1f MiB of JSON\n", double(text.size()) / (1024.0 * 1024.0));

    QWidget window;
    SheetHost sheets(window);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    window.resize(1280, 800);
    window.show();
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents();
    long before = residentKiB();

    auto model = ProjectPageModel::create("p1", ProjectRepository(api), {queue, pool}, [] {});
    test::TestPageContext page({queue, pool}, sheets, WallClock{});
    auto* view = new ProjectPageView(model, {}, page.context, &window);
    view->setActivity(activityOf(20));
    layout->addWidget(view);
    // Paints the page while it still has no project, which keeps the cost of first showing the
    // view out of the time measured next.
    frame(window);

    // The project arrives: decoded, stored, and the Team tab's first frame painted.
    auto started = Clock::now();
    // Lives until run() returns, so this decoded project is part of the memory figures too.
    ProjectPageState state;
    state.project = decode<Project>(text);
    auto decoded = Clock::now();
    model->seed(state);
    frame(window);
    auto shown = Clock::now();
    std::printf("first frame after the project arrives: %.1f ms (decoding %.1f ms of it)\n", ms(shown - started),
                ms(decoded - started));
    std::printf("resident memory added with the Team tab shown: %.1f MiB\n", double(residentKiB() - before) / 1024.0);

    // Each tab in turn, five rounds; the first visit of a tab builds its content.
    const ProjectTab order[] = {ProjectTab::goals, ProjectTab::instructions, ProjectTab::connections, ProjectTab::team};
    std::vector<double> firstVisits, switches;
    double perTab[4] = {0, 0, 0, 0};
    for (int round = 0; round < 5; ++round)
        for (int index = 0; index < 4; ++index) {
            // The copy is made before the clock starts; only seeding the state and painting are
            // timed.
            auto next = model->state();
            next.tab = order[index];
            auto at = Clock::now();
            model->seed(next);
            frame(window);
            auto took = ms(Clock::now() - at);
            (round == 0 ? firstVisits : switches).push_back(took);
            // Four rounds remain after the first, so a quarter of each time adds up to the mean:
            // 8, 9, 10 and 9 ms give 9. The divisor must follow the number of rounds.
            if (round > 0)
                perTab[index] += took / 4;
        }
    std::printf("first visit of Goals, Instructions, Connections, Team: %.1f, %.1f, %.1f, %.1f ms\n", firstVisits[0],
                firstVisits[1], firstVisits[2], firstVisits[3]);
    std::printf("later switches to Goals, Instructions, Connections, Team, mean: %.1f, %.1f, %.1f, %.1f ms\n", perTab[0],
                perTab[1], perTab[2], perTab[3]);
    // The percentile and maximum below need ascending order. With 16 samples the p95 index is 15 *
    // 0.95 = 14.25, cut to 14: the second largest.
    std::sort(switches.begin(), switches.end());
    double mean = std::accumulate(switches.begin(), switches.end(), 0.0) / double(switches.size());
    std::printf("tab switches after: %zu, mean %.2f ms, p95 %.2f ms, max %.2f ms\n", switches.size(), mean,
                switches[std::size_t(double(switches.size() - 1) * 0.95)], switches.back());

    std::printf("resident memory added after every tab was shown: %.1f MiB (%.1f MiB before the page)\n",
                double(residentKiB() - before) / 1024.0, double(before) / 1024.0);

    // A new version of the project while the Connections tab shows its first connection: one
    // tool's mode changed and one tool added, as after a mode menu's choice and a refresh.
    {
        // Connections is shown and painted before the rounds, so no update time includes the
        // switch to it.
        auto next = model->state();
        next.tab = ProjectTab::connections;
        model->seed(next);
        frame(window);
        std::vector<double> updates;
        for (int round = 0; round < 5; ++round) {
            // Must be read anew each round, because the seed below moves next away.
            next = model->state();
            auto& connector = next.project->connectors.front();
            // Rounds take tools 0, 2, 4, 6 and 8. All are reading tools, which is why the fallback
            // below is the group's readOnly mode.
            auto& tool = connector.tools[std::size_t(round * 2)];
            // Flips the tool's own mode: unset becomes blocked, set becomes unset. The effective
            // mode is then worked out again so the two agree.
            tool.mode = tool.mode ? std::nullopt : std::optional<ToolMode>(ToolMode::blocked);
            tool.effectiveMode = tool.mode.value_or(connector.groups.readOnly);
            // A copy, since growing the vector may move its elements and leave references such as
            // tool dangling; tool is not used after this. From the second round on it copies the
            // tool added before, and the new name keeps them distinct.
            auto added = connector.tools.back();
            added.name = "added_" + std::to_string(round);
            connector.tools.push_back(std::move(added));
            next.projectVersion += 1;
            auto at = Clock::now();
            model->seed(std::move(next));
            frame(window);
            updates.push_back(ms(Clock::now() - at));
        }
        std::sort(updates.begin(), updates.end());
        // Five sorted samples, so index 2 is the true median.
        std::printf("a new version of the project while Connections is shown (a mode changed, a tool added): "
                    "median %.1f ms, max %.1f ms\n",
                    updates[updates.size() / 2], updates.back());
    }
    return 0;
}

}
}

int main(int argc, char** argv) { return tessaront::run(argc, argv); }
