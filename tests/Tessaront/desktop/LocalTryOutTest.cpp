// Trying the application locally, with the real account service emulator in a network of the
// test program's own: the fake cloud program serves its sample account (the project, its
// questions, journal, summary and connections) to the application's own clients for a user of the
// emulator only, pairs a computer, queues the sample job at its first heartbeat, records each job
// of this computer and each answer as the service would, and ends cleanly on SIGTERM; and
// scripts/run.sh --local starts the emulator, the fake cloud and the application against them from
// a private folder, with a sample user who can sign in, and leaves nothing running after Ctrl-C.
#include "tests/TessarontKit/account/AccountPeers.h"

#include "TessarontKit/account/AccountRepository.h"
#include "TessarontKit/account/AccountServiceConfig.h"
#include "TessarontKit/computers/ComputerRepository.h"
#include "TessarontKit/connections/ConnectorCalls.h"
#include "TessarontKit/inbox/InboxRepository.h"
#include "TessarontKit/journal/JournalCalls.h"
#include "TessarontKit/journal/JournalQuery.h"
#include "TessarontKit/projects/ProjectRepository.h"
#include "TessarontKit/service/ApiClient.h"
#include "TessarontKit/service/Transport.h"
#include "TessarontKit/summary/SummaryCalls.h"
#include "TessarontKit/summary/SummaryWeek.h"
#include "TessarontRunner/loop/CredentialStore.h"
#include "TessarontRunner/loop/HTTPRunnerAPI.h"
#include "contracts/Records.h"
#include "TessarontRunner/loop/Pairing.h"
#include "foundation/files/ProcFile.h"
#include "foundation/json/JSON.h"
#include "foundation/time/ISO8601.h"
#include "tests/support/FileWait.h"
#include "tests/support/MemorySecretStore.h"
#include "tests/support/Requirements.h"
#include "tests/support/TemporaryGitRepository.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <regex>
#include <set>

namespace tessaront {
namespace {

using namespace std::chrono_literals;

const auto* loopbackOnly = testing::AddGlobalTestEnvironment(new test::LoopbackOnlyNetwork(__FILE__));

const std::filesystem::path fakeCloudProgram = std::filesystem::path(TESSARONT_BINARY_DIR) / "tests/support/tessaront-fake-cloud";
const std::filesystem::path runScript = std::filesystem::path(TESSARONT_SOURCE_DIR) / "scripts/run.sh";

// A program started in the temporary folder, its output collected.
std::unique_ptr<test::PeerProcess> start(const std::filesystem::path& executable, std::vector<std::string> arguments,
                                         Environment environment) {
    ChildSpec spec;
    spec.executable = executable;
    spec.arguments = std::move(arguments);
    spec.workingDirectory = std::filesystem::temp_directory_path();
    spec.environment = std::move(environment);
    return std::make_unique<test::PeerProcess>(spec, 5s);
}

std::optional<ExitStatus> waitForExit(test::PeerProcess& program, std::chrono::seconds limit) {
    return program.child().waitUntil(MonotonicClock::steady().now() + limit);
}

// The emulator with one user, and the fake cloud program serving the sample account with a fresh
// sample repository to the emulator's users.
struct SampleCloud {
    // extra: more arguments of the program (the large account).
    explicit SampleCloud(std::vector<std::string> extra = {}) {
        auto signUp = emulator.rest("signUp", {{"email", "sam@example.test"}, {"password", "secret12"}, {"returnSecureToken", true}});
        if (signUp.status != 200)
            throw std::runtime_error("the emulator refused the sign-up: " + signUp.body);
        idToken = nlohmann::json::parse(signUp.body)["idToken"].get<std::string>();
        Environment environment{{"PATH", "/usr/bin:/bin"}, {"ASAN_OPTIONS", "detect_leaks=0"}};
        std::vector<std::string> arguments{"--account-service", emulator.hostPort(), "--api-key", "fake-api-key",
                                           "--sample-repository", repository.path().string()};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        program = start(fakeCloudProgram, std::move(arguments), environment);
        base = program->waitForLine("http://127.0.0.1:", 30s);
    }

    test::AccountEmulator emulator;
    std::string idToken;
    test::TemporaryGitRepository repository;
    std::unique_ptr<test::PeerProcess> program;
    std::string base;
};

class LocalTryOut : public testing::Test {
protected:
    void SetUp() override {
        if (!test::LoopbackOnlyNetwork::isolated())
            return test::missingRequirement("a network namespace with only loopback (root)");
        if (!std::filesystem::exists(test::pinnedNode) || !std::filesystem::exists(test::firebaseCLI))
            return test::missingRequirement("the test peers in tests/node_modules (scripts/setup.sh)");
    }

    static ApiClient client(const std::string& url, std::string token) {
        return ApiClient(url, std::make_shared<HTTPClientTransport>(),
                         [token](TokenRefresh, const CancellationToken&) { return std::optional<std::string>(token); });
    }

};

TEST_F(LocalTryOut, TheFakeCloudServesItsSampleAccountToTheApplicationsClients) {
    SampleCloud sample;
    auto& cloud = sample.program;
    const auto& base = sample.base;
    const auto& repository = sample.repository;
    ASSERT_TRUE(std::regex_match(base, std::regex("http://127\\.0\\.0\\.1:[0-9]+"))) << cloud->printed();

    // Before this computer is connected the account lists none of the user's computers, so the
    // window leads to the connect screen.
    auto api = client(base, sample.idToken);
    EXPECT_EQ(ComputerRepository(api).list().size(), 0u);

    auto activity = InboxRepository(api).activity();
    std::int64_t waiting = 0;
    for (const auto& role : activity.roles)
        waiting += role.waitingForYou;
    EXPECT_EQ(activity.roles.size(), 3u);
    EXPECT_EQ(waiting, 2);
    EXPECT_TRUE(std::ranges::any_of(activity.roles, [](const RoleActivity& role) { return role.state == RoleState::needsYou; }));
    // Nothing runs on a computer the account does not list.
    EXPECT_TRUE(std::ranges::none_of(activity.roles, [](const RoleActivity& role) { return role.current.has_value(); }));

    EXPECT_EQ(AccountRepository(api).get().name, std::optional<std::string>("Sam Rivera"));
    auto exported = decode<AccountExport>(AccountRepository(api).exportData());
    ASSERT_EQ(exported.projects.size(), 1u);
    EXPECT_EQ(exported.projects[0].repositoryPath, repository.path().string());
    EXPECT_EQ(exported.escalations.size(), 3u);
    auto open = std::ranges::count_if(exported.escalations, [](const Escalation& e) { return e.status == EscalationStatus::open; });
    EXPECT_EQ(open, waiting); // the activity counts the open questions
    for (const auto& escalation : exported.escalations)
        EXPECT_EQ(escalation.projectId, exported.projects[0].id);
    EXPECT_EQ(exported.hypotheses.size(), 1u);

    // What the screens read: the project with its team and connections, its questions, the
    // journal, this week's summary (and an empty one before it) and the suggested connections.
    InboxRepository inbox(api);
    auto projects = inbox.projects();
    ASSERT_EQ(projects.size(), 1u);
    EXPECT_EQ(projects[0].name, "Harbor Books");
    EXPECT_EQ(projects[0], ProjectRepository(api).get(projects[0].id));
    ASSERT_TRUE(projects[0].roles);
    EXPECT_EQ(projects[0].roles->size(), 3u);
    EXPECT_FALSE(projects[0].connectors.empty());
    EXPECT_EQ(inbox.escalations(), exported.escalations);
    auto journal = JournalCalls::page(ProjectRepository(api), JournalFilter{}, std::nullopt);
    EXPECT_GE(journal.entries.size(), 4u);
    EXPECT_EQ(JournalCalls::page(ProjectRepository(api), JournalFilter{JournalTab::decisions}, std::nullopt).entries.size(),
              2u);
    auto [from, to] = SummaryText::weekRange(std::chrono::system_clock::now(), currentTimeZone(), 0);
    auto week = SummaryCalls::summary(ProjectRepository(api), from, to);
    EXPECT_GT(week.runs, 0);
    EXPECT_FALSE(week.projects.empty());
    ASSERT_EQ(week.proposed.size(), 1u);
    EXPECT_EQ(week.proposed[0], exported.hypotheses[0]);
    EXPECT_FALSE(week.results.empty());
    auto [lastFrom, lastTo] = SummaryText::weekRange(std::chrono::system_clock::now(), currentTimeZone(), 1);
    EXPECT_TRUE(SummaryCalls::summary(ProjectRepository(api), lastFrom, lastTo).proposed.empty());
    EXPECT_FALSE(ConnectorCalls::suggestions(api).suggestions.empty());

    // This computer pairs with a code the application asks for; then it is listed, and the
    // account's other computer, last seen days ago, beside it.
    auto code = ComputerRepository(api).createPairingCode();
    MemorySecretStore secrets;
    CredentialStore credentials(secrets);
    HTTPClient http;
    auto paired = pairRunner(code.code, base, "this-computer", "linux", credentials, http);
    auto computers = ComputerRepository(api).list();
    ASSERT_EQ(computers.size(), 2u);
    auto now = std::chrono::system_clock::now();
    for (const auto& computer : computers) {
        if (computer.id == paired.runnerId)
            continue;
        EXPECT_EQ(computer.machineName, "sam-laptop");
        ASSERT_TRUE(computer.lastSeenAt);
        auto seen = ISO8601::parse(*computer.lastSeenAt);
        ASSERT_TRUE(seen) << *computer.lastSeenAt;
        EXPECT_GT(now - *seen, 24h);
    }
    EXPECT_TRUE(std::ranges::any_of(computers, [&](const Runner& r) { return r.id == paired.runnerId; }));

    // Its first heartbeat queues the sample job for the agent tool it reports ready: a small
    // change to the sample repository, asked of a role of the project.
    HTTPRunnerAPI runner(base, paired.token, http);
    ASSERT_FALSE(runner.claim({}).job) << "a job before the first heartbeat";
    runner.heartbeat(Heartbeat{"0.1.0", RunnerPlatform::linux, false,
                               std::vector<ExecutorStatus>{{Executor::claudeCode, true, false}, {Executor::codex, true, true}}},
                     {});
    auto claimed = runner.claim({}).job;
    ASSERT_TRUE(claimed) << cloud->printed();
    EXPECT_EQ(claimed->repositoryPath, repository.path().string());
    EXPECT_EQ(claimed->projectId, exported.projects[0].id);
    const auto& roles = exported.projects[0].roles;
    ASSERT_TRUE(roles);
    EXPECT_TRUE(std::ranges::any_of(*roles, [&](const RoleAssignment& role) { return role.role == claimed->role; }));
    EXPECT_EQ(claimed->executor, Executor::codex) << "Claude Code is not signed in here";
    ASSERT_TRUE(claimed->context);
    ASSERT_EQ(claimed->context->messages.size(), 1u);
    EXPECT_NE(claimed->context->messages[0].text.find("README.md"), std::string::npos);
    runner.heartbeat(Heartbeat{"0.1.0", RunnerPlatform::linux, true, std::nullopt}, {});
    EXPECT_FALSE(runner.claim({}).job) << "one sample job only";

    // Its result is told on the program's output.
    runner.result(claimed->id, *parseJSON(R"({"status":"succeeded","startedAt":"2026-01-01T00:00:00Z",)"
                                          R"("finishedAt":"2026-01-01T00:01:00Z","summary":"Added the line."})"),
                  {});
    EXPECT_NO_THROW(cloud->waitForLine("the result of the sample job arrived: succeeded", 10s));

    // A token the emulator does not know is nobody's.
    try {
        ComputerRepository(client(base, "not-a-token")).list();
        ADD_FAILURE() << "a token the emulator does not know was accepted";
    } catch (const ApiError& error) {
        EXPECT_EQ(error.kind(), ApiError::Kind::signedOut);
    }

    cloud->child().signalGroup(SIGTERM);
    auto status = waitForExit(*cloud, 10s);
    ASSERT_TRUE(status);
    EXPECT_EQ(status->exitCode, 0) << cloud->printed();
}

// The large account of the benchmarks, as the application's clients read it: 2,000 open
// questions over seven projects, Harbor Books with 50 roles and four connections (GitHub's REST
// API with one tool per operation of its document, and three small ones), the activity of every
// role, a journal of 10,000 entries in pages of 50, and 200 computers once this one is paired.
TEST_F(LocalTryOut, TheFakeCloudServesTheLargeAccountOfTheBenchmarks) {
    auto document = std::filesystem::path(TESSARONT_SOURCE_DIR) / "tests/node_modules/@octokit/openapi/generated/api.github.com.json";
    if (!std::filesystem::exists(document))
        return test::missingRequirement("GitHub's REST document in tests/node_modules (scripts/setup.sh)");
    SampleCloud sample({"--sample-job", "no", "--large", document.string()});
    auto api = client(sample.base, sample.idToken);
    InboxRepository inbox(api);

    auto escalations = inbox.escalations();
    auto open = std::ranges::count_if(escalations, [](const Escalation& e) { return e.status == EscalationStatus::open; });
    EXPECT_EQ(open, 2000);
    std::set<std::string> ids;
    for (const auto& escalation : escalations)
        ids.insert(escalation.id);
    EXPECT_EQ(ids.size(), escalations.size());

    auto projects = inbox.projects();
    ASSERT_EQ(projects.size(), 7u);
    const auto& harbor = projects.front();
    EXPECT_EQ(harbor.name, "Harbor Books");
    ASSERT_TRUE(harbor.roles);
    EXPECT_EQ(harbor.roles->size(), 50u);
    std::set<std::string> roles;
    for (const auto& role : *harbor.roles)
        roles.insert(role.role);
    EXPECT_EQ(roles.size(), 50u) << "each role of a team once";
    std::vector<std::size_t> tools;
    for (const auto& connector : harbor.connectors)
        tools.push_back(connector.tools.size());
    EXPECT_EQ(tools, (std::vector<std::size_t>{1234, 3, 4, 3}));
    for (const auto& escalation : escalations)
        EXPECT_TRUE(std::ranges::any_of(projects, [&](const Project& p) { return p.id == escalation.projectId; }))
            << escalation.id;
    EXPECT_EQ(inbox.activity().roles.size(), 50u + 6u * 3u);

    std::size_t entries = 0;
    std::optional<std::string> cursor;
    for (int page = 0; page < 300; ++page) {
        auto read = JournalCalls::page(ProjectRepository(api), JournalFilter{}, cursor);
        if (read.next) {
            EXPECT_EQ(read.entries.size(), 50u);
        }
        entries += read.entries.size();
        cursor = read.next;
        if (!cursor)
            break;
    }
    EXPECT_EQ(entries, 10000u);

    MemorySecretStore secrets;
    CredentialStore credentials(secrets);
    HTTPClient http;
    pairRunner(ComputerRepository(api).createPairingCode().code, sample.base, "this-computer", "linux", credentials, http);
    EXPECT_EQ(ComputerRepository(api).list().size(), 200u);
}

// The jobs of this computer as the service keeps them: a queued job makes its role queued, a
// claim running on this computer, a step its current step; a result becomes the role's last run
// and the journal's newest entry (a failed run titled by the runner's reason), a result's question
// opens in the inbox; "Run now" queues a job of each role; an answer is a decision in the journal.
TEST_F(LocalTryOut, TheFakeCloudRecordsThisComputersJobsAndTheAnswersAsTheServiceWould) {
    SampleCloud sample;
    auto& cloud = *sample.program;
    auto api = client(sample.base, sample.idToken);
    InboxRepository inbox(api);
    ProjectRepository projects(api);
    auto roleIn = [&](const std::string& role) {
        auto activity = inbox.activity();
        auto found = std::ranges::find_if(activity.roles, [&](const RoleActivity& each) { return each.role == role; });
        if (found == activity.roles.end())
            throw std::runtime_error("no activity of the " + role + " role");
        return *found;
    };
    auto newest = [&] { return JournalCalls::page(projects, JournalFilter{}, std::nullopt).entries.at(0); };
    auto started = ISO8601::format(std::chrono::system_clock::now());
    auto resultBody = [&](std::string status, std::string rest) {
        auto body = parseJSON(R"({"status":")" + status + R"(","startedAt":")" + started + R"(","finishedAt":")" + started +
                              "\"" + rest + "}");
        if (!body)
            throw std::runtime_error("a result body that does not parse");
        return *body;
    };

    MemorySecretStore secrets;
    CredentialStore credentials(secrets);
    HTTPClient http;
    auto paired = pairRunner(ComputerRepository(api).createPairingCode().code, sample.base, "this-computer", "linux",
                             credentials, http);
    HTTPRunnerAPI runner(sample.base, paired.token, http);
    runner.heartbeat(Heartbeat{"0.1.0", RunnerPlatform::linux, false,
                               std::vector<ExecutorStatus>{{Executor::claudeCode, true, true}}},
                     {});
    auto developer = roleIn("developer");
    EXPECT_EQ(developer.state, RoleState::queued);
    ASSERT_TRUE(developer.queued);
    EXPECT_EQ(developer.queued->trigger, RunTrigger::message);

    // Claimed and under way on this computer, its steps told as sentences.
    auto job = runner.claim({}).job;
    ASSERT_TRUE(job) << cloud.printed();
    developer = roleIn("developer");
    EXPECT_EQ(developer.state, RoleState::running);
    ASSERT_TRUE(developer.current);
    EXPECT_EQ(developer.current->jobId, job->id);
    EXPECT_EQ(developer.current->runnerId, std::optional<std::string>(paired.runnerId));
    EXPECT_EQ(developer.current->computer, std::optional<std::string>("this-computer"));
    EXPECT_FALSE(developer.queued);
    runner.progress(job->id, JobProgress{JobStep{JobStepKind::reading, std::nullopt}}, {});
    runner.progress(job->id, JobProgress{JobStep{JobStepKind::editing, "README.md"}}, {});
    EXPECT_NO_THROW(cloud.waitForLine("sample: the developer role is reading the code", 10s));
    EXPECT_NO_THROW(cloud.waitForLine("sample: the developer role is editing README.md", 10s));
    developer = roleIn("developer");
    ASSERT_TRUE(developer.current && developer.current->step);
    EXPECT_EQ(*developer.current->step, (JobStep{JobStepKind::editing, "README.md"}));

    // Its result: the journal's newest entry and the role's last run.
    runner.result(job->id, resultBody("succeeded", R"(,"summary":"Added the line to README.md.","exitCode":0,)"
                                                   R"("report":{"title":"Tried with Tessaront","findings":"One line added.",)"
                                                   R"("metrics":[],"evidence":[{"label":"README.md"}]},)"
                                                   R"("used":{"instructions":[],"messages":["msg-sample-1"]})"),
                  {});
    auto entry = newest();
    EXPECT_EQ(entry.kind, JournalEntryKind::run);
    EXPECT_EQ(entry.status, JournalStatus::done);
    EXPECT_EQ(entry.title, "Tried with Tessaront");
    EXPECT_EQ(entry.projectName, "Harbor Books");
    EXPECT_EQ(entry.role, "developer");
    ASSERT_TRUE(entry.run);
    EXPECT_EQ(entry.run->jobId, job->id);
    EXPECT_EQ(entry.run->summary, std::optional<std::string>("Added the line to README.md."));
    EXPECT_EQ(entry.run->findings, std::optional<std::string>("One line added."));
    EXPECT_EQ(entry.run->evidence.size(), 1u);
    ASSERT_EQ(entry.run->messages.size(), 1u);
    EXPECT_EQ(entry.run->messages[0].text, job->context->messages.at(0).text);
    developer = roleIn("developer");
    EXPECT_FALSE(developer.current);
    ASSERT_TRUE(developer.lastRun);
    EXPECT_EQ(developer.lastRun->jobId, job->id);
    EXPECT_EQ(developer.lastRun->title, "Tried with Tessaront");
    EXPECT_EQ(developer.state, RoleState::done) << "its last run asked nothing";
    EXPECT_EQ(developer.waitingForYou, 1) << "its earlier question is still open";

    // "Run now": one job of each role, each queued until claimed.
    auto queued = projects.run(job->projectId, std::nullopt);
    ASSERT_EQ(queued.jobs.size(), 3u);
    for (const char* role : {"developer", "analyst", "pm"})
        EXPECT_EQ(roleIn(role).state, RoleState::queued) << role;
    std::map<std::string, Job> claimed;
    for (int i = 0; i < 3; ++i) {
        auto next = runner.claim({}).job;
        ASSERT_TRUE(next) << "claim " << i;
        EXPECT_EQ(next->trigger, JobTrigger::manual);
        claimed[next->role] = *next;
    }
    ASSERT_EQ(claimed.size(), 3u);
    EXPECT_EQ(std::set<std::string>(queued.jobs.begin(), queued.jobs.end()),
              (std::set<std::string>{claimed["developer"].id, claimed["analyst"].id, claimed["pm"].id}));

    // A run that failed before its agent started: titled by the runner's reason.
    const std::string reason = "Claude Code (claude) is not installed on this computer or not on PATH.";
    runner.result(claimed["analyst"].id, resultBody("failed", R"(,"summary":")" + reason + R"( The worktree was removed.")"), {});
    entry = newest();
    EXPECT_EQ(entry.status, JournalStatus::failed);
    EXPECT_EQ(entry.title, reason);
    EXPECT_EQ(entry.run->summary, std::optional<std::string>(reason + " The worktree was removed."));
    auto analyst = roleIn("analyst");
    EXPECT_EQ(analyst.state, RoleState::failed);
    EXPECT_EQ(analyst.lastRun->status, JournalStatus::failed);
    EXPECT_NO_THROW(cloud.waitForLine("sample: the result of the analyst role's run " + claimed["analyst"].id +
                                          " arrived: failed: " + reason,
                                      10s));

    // A run that asks a question: it opens in the inbox and waits for the person.
    auto waitingBefore = roleIn("pm").waitingForYou;
    runner.result(claimed["pm"].id, resultBody("escalated", R"(,"summary":"Asked about the prices.",)"
                                                            R"("report":{"title":"Prices for the summer","metrics":[],"evidence":[]},)"
                                                            R"("escalations":[{"verdict":"Prices are lower elsewhere.",)"
                                                            R"("question":"Lower the prices of the summer titles?","options":[]}])"),
                  {});
    EXPECT_EQ(newest().status, JournalStatus::needsYou);
    auto pm = roleIn("pm");
    EXPECT_EQ(pm.state, RoleState::needsYou);
    EXPECT_EQ(pm.waitingForYou, waitingBefore + 1);
    auto open = inbox.escalations();
    auto asked = std::ranges::find_if(open, [](const Escalation& e) { return e.question == "Lower the prices of the summer titles?"; });
    ASSERT_NE(asked, open.end());
    EXPECT_EQ(asked->status, EscalationStatus::open);
    EXPECT_EQ(asked->role, "pm");

    // An answer: a decision in the journal, one question less for the role.
    inbox.answer("esc-7f3a", EscalationAnswer{EscalationAnswerKind::approve, std::nullopt, 0});
    entry = newest();
    EXPECT_EQ(entry.kind, JournalEntryKind::decision);
    ASSERT_TRUE(entry.decision);
    EXPECT_EQ(entry.decision->escalationId, "esc-7f3a");
    EXPECT_EQ(entry.decision->answer.kind, EscalationAnswerKind::approve);
    EXPECT_EQ(roleIn("developer").waitingForYou, 0);
    EXPECT_NO_THROW(cloud.waitForLine("sample: your answer to \"Should a declined card payment be tried once more after 10 "
                                      "minutes?\": approve (Retry once after 10 minutes)",
                                      10s));
}

// Processes that still run and name the folder in their command line or environment.
std::vector<std::string> processesNaming(const std::string& folder) {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        auto name = entry.path().filename().string();
        if (!std::all_of(name.begin(), name.end(), ::isdigit))
            continue;
        std::string text = readProcFile(entry.path() / "cmdline") + readProcFile(entry.path() / "environ");
        std::string statLine = readProcFile(entry.path() / "stat");
        auto state = statLine.rfind(") ");
        bool zombie = state != std::string::npos && statLine.compare(state + 2, 1, "Z") == 0;
        if (!zombie && text.find(folder) != std::string::npos)
            found.push_back(name + " " + text.substr(0, text.find('\0')));
    }
    return found;
}

TEST_F(LocalTryOut, RunLocalStartsTheApplicationAgainstTheEmulatorAndStopsEverything) {
    test::TemporaryFolder temporary;
    Environment environment{{"PATH", "/usr/bin:/bin"},
                            {"HOME", temporary.path().string()},
                            {"TMPDIR", temporary.path().string()},
                            {"TESSARONT_BUILD", TESSARONT_BINARY_DIR},
                            {"QT_QPA_PLATFORM", "offscreen"},
                            {"ASAN_OPTIONS", "detect_leaks=0"}};
    auto script = start("/bin/bash", {runScript.string(), "--local", "--built"}, environment);
    auto line = script->waitForLine("application started from ", 120s);
    std::smatch started;
    ASSERT_TRUE(std::regex_search(line, started, std::regex("application started from (/[^ ;]+)/app;"))) << line;
    std::filesystem::path folder = started[1].str();
    auto share = folder / "app/share/tessaront";

    // The copy finds its resources beside its bin/: the fake cloud and the emulator, where the
    // sample user signs in with what the script printed.
    auto cloudURL = apiBaseURL(share / "Info.json");
    auto account = AccountServiceConfig::load(share / "account-service.json");
    ASSERT_TRUE(account) << "sign-in would be \"not set up in this build\"";
    auto printed = script->printed();
    std::smatch credentials;
    ASSERT_TRUE(std::regex_search(printed, credentials, std::regex("sign in with ([^ ]+) and the password ([^ \n]+)")));
    HTTPRequest signIn;
    signIn.method = "POST";
    signIn.url = account->identityToolkitBase + "/accounts:signInWithPassword?key=" + account->apiKey;
    signIn.headers.add("Content-Type", "application/json");
    signIn.body = nlohmann::json{{"email", credentials[1].str()}, {"password", credentials[2].str()}, {"returnSecureToken", true}}.dump();
    auto answer = HTTPClient().send(signIn);
    ASSERT_EQ(answer.status, 200) << answer.body;
    auto api = client(cloudURL, nlohmann::json::parse(answer.body)["idToken"].get<std::string>());
    EXPECT_EQ(ComputerRepository(api).list().size(), 0u);

    // The application runs from the private copy with a home of its own, and its event loop is up
    // (the single-instance socket it listens on once its window is made, in its folder in the
    // script's temporary folder: the session has no runtime folder, as a start from the menu
    // would not either).
    auto instance = temporary.path() / ("tessaront-" + std::to_string(::getuid()));
    ASSERT_TRUE(test::waitForFile(temporary.path(), instance.filename().string(), 60s)) << script->printed();
    ASSERT_TRUE(test::waitForFile(instance, "tessaront.socket", 60s)) << script->printed();
    std::optional<std::string> app;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::error_code error;
        if (std::filesystem::read_symlink(entry.path() / "exe", error) == folder / "app/bin/tessaront" && !error)
            app = entry.path().filename().string();
    }
    ASSERT_TRUE(app) << script->printed();
    std::string appEnvironment = readProcFile("/proc/" + *app + "/environ");
    EXPECT_NE(appEnvironment.find(std::string("HOME=") + (folder / "home").string() + '\0'), std::string::npos);
    EXPECT_EQ(appEnvironment.find("HOME=" + temporary.path().string() + '\0'), std::string::npos);

    // Ctrl-C stops the application, the fake cloud and the emulator, and removes the folder.
    script->child().signalGroup(SIGINT);
    auto status = waitForExit(*script, 60s);
    ASSERT_TRUE(status) << script->printed();
    EXPECT_EQ(status->exitCode, 130);
    EXPECT_EQ(processesNaming(folder.string()), std::vector<std::string>{});
    EXPECT_FALSE(std::filesystem::exists(folder));
}

}
}
