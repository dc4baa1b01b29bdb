// Test label: app-e2e
// Trying the application locally, with the real account service emulator in a network of the
// test program's own: the fake cloud program serves its sample account to the application's own
// clients for a user of the emulator only, pairs a computer, queues the sample job at its first
// heartbeat and ends cleanly on SIGTERM; and scripts/run.sh --local starts the emulator, the fake
// cloud and the application against them from a private folder, with a sample user who can sign
// in, and leaves nothing running after Ctrl-C.
#include "tests/TessarontKit/account/AccountPeers.h"

#include "TessarontKit/account/AccountRepository.h"
#include "TessarontKit/account/AccountServiceConfig.h"
#include "TessarontKit/computers/RunnerRepository.h"
#include "TessarontKit/inbox/InboxRepository.h"
#include "TessarontKit/service/ApiClient.h"
#include "TessarontKit/service/Transport.h"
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
#include <regex>

namespace tessaront {
namespace {

using namespace std::chrono_literals;

const auto* loopbackOnly = testing::AddGlobalTestEnvironment(new test::LoopbackOnlyNetwork);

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
    test::AccountEmulator emulator;
    auto signUp = emulator.rest("signUp", {{"email", "sam@example.test"}, {"password", "secret12"}, {"returnSecureToken", true}});
    ASSERT_EQ(signUp.status, 200) << signUp.body;
    auto idToken = nlohmann::json::parse(signUp.body)["idToken"].get<std::string>();

    test::TemporaryGitRepository repository;
    Environment environment{{"PATH", "/usr/bin:/bin"}, {"ASAN_OPTIONS", "detect_leaks=0"}};
    auto cloud = start(fakeCloudProgram,
                       {"--account-service", emulator.hostPort(), "--api-key", "fake-api-key", "--sample-repository",
                        repository.path().string()},
                       environment);
    auto base = cloud->waitForLine("http://127.0.0.1:", 30s);
    ASSERT_TRUE(std::regex_match(base, std::regex("http://127\\.0\\.0\\.1:[0-9]+"))) << cloud->printed();

    // Before this computer is connected the account lists none of the user's computers, so the
    // window leads to the connect screen.
    auto api = client(base, idToken);
    EXPECT_EQ(RunnerRepository(api).list().size(), 0u);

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

    // This computer pairs with a code the application asks for; then it is listed, and the
    // account's other computer, last seen days ago, beside it.
    auto code = RunnerRepository(api).createPairingCode();
    MemorySecretStore secrets;
    CredentialStore credentials(secrets);
    HTTPClient http;
    auto paired = pairRunner(code.code, base, "this-computer", "linux", credentials, http);
    auto computers = RunnerRepository(api).list();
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
    EXPECT_NO_THROW(cloud->waitForLine("the sample job's result arrived: succeeded", 10s));

    // A token the emulator does not know is nobody's.
    try {
        RunnerRepository(client(base, "not-a-token")).list();
        ADD_FAILURE() << "a token the emulator does not know was accepted";
    } catch (const ApiError& error) {
        EXPECT_EQ(error.kind(), ApiError::Kind::signedOut);
    }

    cloud->child().signalGroup(SIGTERM);
    auto status = waitForExit(*cloud, 10s);
    ASSERT_TRUE(status);
    EXPECT_EQ(status->exitCode, 0) << cloud->printed();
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
    EXPECT_EQ(RunnerRepository(api).list().size(), 0u);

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
