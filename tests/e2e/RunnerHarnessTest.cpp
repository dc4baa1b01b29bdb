// The runner end to end: runner-harness runs as a process of its own against the fake cloud,
// with stand-ins of the agent tools first on its PATH: the Claude Code one edits and commits in
// a real repository.
#include "TessarontRunner/process/ChildProcess.h"
#include "foundation/json/JSON.h"
#include "TessarontRunner/loop/RunnerAPI.h"
#include "contracts/Records.h"
#include "TessarontRunner/mcp/MCPSession.h"
#include "TessarontRunner/guard/GuardRules.h"
#include "foundation/crypto/SHA256.h"
#include "tests/TessarontRunner/mcp/MCPPeers.h"
#include "tests/TessarontRunner/guard/LoopbackPeer.h"
#include "tests/support/FakeCloud.h"
#include "tests/support/FileWait.h"
#include "tests/support/MarkedProcesses.h"
#include "tests/support/LoopbackHTTPServer.h"
#include "tests/support/PinnedNode.h"
#include "tests/support/SlowPeers.h"
#include "tests/support/TemporaryGitRepository.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <array>
#include <condition_variable>
#include <fstream>
#include <iostream>
#include <mutex>
#include <regex>
#include <thread>

namespace tessaront {
namespace {

using namespace std::chrono_literals;
using test::FakeCloud;
using Call = FakeCloud::Call;

const std::filesystem::path harnessPath = std::filesystem::path(TESSARONT_BINARY_DIR) / "tests/support/runner-harness";
const std::filesystem::path standInFolder = std::filesystem::path(TESSARONT_SOURCE_DIR) / "tests/e2e/standin";
// The harness and the servers it starts see only loopback.
const auto* loopbackOnly = testing::AddGlobalTestEnvironment(new test::LoopbackOnlyNetwork(__FILE__));

// The harness as a child process, with its standard error collected line by line.
class Harness {
public:
    // Lays out a private home, record and temporary folder under scratch, spawns the harness with
    // an environment that points at them, and then starts one reader thread for each stream.
    Harness(const std::vector<std::string>& arguments, const std::filesystem::path& scratch,
            const std::filesystem::path& standIns = standInFolder, const Environment& extra = {})
    {
        std::filesystem::create_directories(scratch / "home");
        std::filesystem::create_directories(scratch / "record");
        std::filesystem::create_directories(scratch / "tmp");
        ChildSpec spec;
        spec.executable = harnessPath;
        spec.arguments = arguments;
        spec.workingDirectory = scratch;
        // Starts from the test's own environment and then overrides single variables, so the order
        // of these lines decides which value wins.
        spec.environment = processEnvironment();
        spec.environment["PATH"] = standIns.string() + ":" + test::pathWithPinnedNode(spec.environment["PATH"]);
        // Files kept under the home folder land in scratch, so a run neither reads nor changes
        // those of the person running the tests.
        spec.environment["HOME"] = (scratch / "home").string();
        spec.environment["TMPDIR"] = (scratch / "tmp").string();
        spec.environment["TESSARONT_E2E_RECORD"] = (scratch / "record").string();
        // Applied last, so a test can replace any of the variables set above.
        for (const auto& [name, value] : extra)
            spec.environment[name] = value;
        m_child = ChildProcess::spawn(spec);
        // Standard output is read and thrown away. Left unread, a full pipe would block the child
        // in its write.
        m_readers[0] = std::jthread([this] { drain(ChildProcess::Stream::output, nullptr); });
        m_readers[1] = std::jthread([this] { drain(ChildProcess::Stream::error, &m_log); });
    }

    // Ends a harness that is still running, then wakes both readers. The threads are joined
    // afterwards, when m_readers is destroyed.
    ~Harness()
    {
        if (!m_child->hasExited())
            m_child->terminate(2s);
        // The child's exit alone may not end a read, because a process that inherited the pipe can
        // keep it open. Without the interrupt the join could then wait forever.
        m_child->interruptRead(ChildProcess::Stream::output);
        m_child->interruptRead(ChildProcess::Stream::error);
    }

    pid_t pid() const { return m_child->pid(); }
    ChildProcess& child() { return *m_child; }

    // Returns a copy taken under the lock, since the reader thread may be appending at that
    // moment.
    std::string log() const
    {
        std::lock_guard lock(m_mutex);
        return m_log;
    }

    // Searches the whole log each time, so it also succeeds for text that arrived before the call
    // or was split over two reads. Returns false once the limit has passed.
    bool waitForLog(const std::string& text, std::chrono::milliseconds limit = 30s)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, limit, [&] { return m_log.find(text) != std::string::npos; });
    }

private:
    // Runs on a reader thread until the read fails, is interrupted or reports zero bytes. The lock
    // is taken for the append and not for the read, so log() never waits on a silent child.
    void drain(ChildProcess::Stream stream, std::string* into)
    {
        std::array<char, 4096> buffer;
        for (;;) {
            auto got = m_child->read(stream, buffer);
            if (!got || *got == 0)
                return;
            if (into) {
                std::lock_guard lock(m_mutex);
                into->append(buffer.data(), *got);
                m_changed.notify_all();
            }
        }
    }

    // The order of these members matters. They are destroyed from last to first, so the reader
    // threads are joined while the child, the mutex and the log they use still exist.
    std::unique_ptr<ChildProcess> m_child;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::string m_log;
    std::array<std::jthread, 2> m_readers;
};

std::string hostName()
{
    // The buffer starts as zeros and its last byte is never offered to gethostname, so the name is
    // terminated even when it is cut short.
    char name[256] = {};
    ::gethostname(name, sizeof name - 1);
    return name;
}

// Drops trailing newlines, which command line tools usually add, so the content can be compared
// directly. A file that cannot be read gives an empty string.
std::string text(const std::filesystem::path& file)
{
    std::ifstream in(file);
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    while (!content.empty() && content.back() == '\n')
        content.pop_back();
    return content;
}

// Gives an empty string for an absent member and for one that is not a string. A wrong answer then
// shows up as a failed comparison instead of a null dereference.
std::string stringMember(const JSON& object, std::string_view key)
{
    auto* value = object.find(key);
    return value && value->stringValue() ? *value->stringValue() : std::string();
}

// A job of the developer role for the Claude Code stand-in in the repository.
Job developerJob(std::string id, const test::TemporaryGitRepository& repository)
{
    Job job;
    job.id = std::move(id);
    job.projectId = "project-e2e";
    job.repositoryPath = repository.path().string();
    job.role = "developer";
    job.trigger = JobTrigger("manual");
    job.executor = Executor::claudeCode;
    job.maxTurns = 5;
    // Two minutes is longer than the 60 or 90 seconds the tests wait for their jobs, so a job that
    // hangs shows as a failed wait with the log printed.
    job.timeoutMinutes = 2;
    return job;
}

// The reference MCP server, started by command, as a connection whose unconfirmed tools are held.
JobConnector everythingConnection(const std::string& command)
{
    JobConnector everything;
    everything.id = "c-every";
    everything.name = "Everything";
    everything.kind = ConnectorKind::mcp;
    everything.source = command;
    // The first mode is for read-only tools and the second for writing ones.
    everything.groups = {ToolMode::alwaysAllow, ToolMode::needsApproval};
    return everything;
}

// Follows one job through its whole life: pairing, heartbeat, claim, the agent's commit, the
// result and a clean stop. The job is queued before the harness starts, so the first claim can
// already find it.
TEST(RunnerHarnessTest, PairsRunsAJobInARealRepositoryAndStopsOnSIGTERM)
{
    test::TemporaryGitRepository repository;
    auto scratch = repository.scratch();
    FakeCloud cloud;
    cloud.addPairingCode("Q6K3WP", "runner-e2e", "token-e2e");
    Job job = developerJob("job-e2e-1", repository);
    cloud.queueJob(job);

    // The code is given in lower case with a hyphen, while the cloud knows it as Q6K3WP. The
    // pairing body checked below shows that the runner normalizes it before sending.
    Harness harness({"--api", cloud.url(), "--pair", "q6k-3wp", "--work-root", (scratch / "work").string()}, scratch);

    ASSERT_TRUE(cloud.waitUntil([&](const auto& state) { return state.results.contains(job.id); }, 60s)) << harness.log();
    // One copy of the state is used for the checks that follow, so they agree with each other
    // while the harness goes on calling the cloud.
    auto state = cloud.snapshot();

    // Pairing: the exact body, no bearer.
    auto pairing = cloud.requests(Call::pair);
    ASSERT_EQ(pairing.size(), 1u);
    EXPECT_EQ(pairing[0].body, R"({"code":"Q6K3WP","machineName":")" + hostName() + R"(","platform":"linux"})");
    EXPECT_FALSE(pairing[0].header("Authorization"));

    // The runner's calls carry the token it was given.
    auto heartbeats = cloud.requests(Call::heartbeat);
    ASSERT_FALSE(heartbeats.empty());
    EXPECT_EQ(heartbeats[0].header("Authorization"), "Bearer token-e2e");
    EXPECT_EQ(heartbeats[0].body,
              R"({"runnerVersion":"dev","platform":"linux","busy":false,"executors":[)"
              R"({"executor":"claude_code","installed":true,"signedIn":true},)"
              R"({"executor":"codex","installed":true,"signedIn":false}]})");

    // The agent committed on the job's branch; the result names the commit and the worktree is gone.
    auto branches = repository.git({"for-each-ref", "--format=%(refname:short)", "refs/heads/tessaront/"});
    // An empty answer means that no branch was made. Stopping here keeps the git calls below from
    // running with an empty revision.
    ASSERT_FALSE(branches.empty()) << harness.log();
    // Asks for twelve characters, because the summary is searched for the hash in just this
    // length.
    auto commit = repository.git({"rev-parse", "--short=12", branches});
    // The empty format suppresses the commit header, so the output is the list of changed files
    // and the comparison also proves that nothing else was committed.
    EXPECT_EQ(repository.git({"show", "--format=", "--name-only", branches}), "NOTES.md");
    const auto& result = state.results.at(job.id);
    EXPECT_EQ(stringMember(result, "status"), "succeeded") << encodeJSON(result);
    EXPECT_NE(stringMember(result, "summary").find("Committed " + commit), std::string::npos) << encodeJSON(result);
    EXPECT_TRUE(std::filesystem::is_empty(scratch / "work")) << "a worktree was left behind";

    // Progress: the first step at once; the others came within one gap and were dropped.
    ASSERT_EQ(state.steps[job.id].size(), 1u);
    EXPECT_EQ(stringMember(state.steps[job.id][0], "kind"), "reading");
    // The streamed part is evaluated only when the expectation fails, so front() is not called on
    // an empty list.
    EXPECT_TRUE(state.refusals.empty()) << state.refusals.front();

    // How long the runner itself takes from the claim to the result post.
    auto claim = cloud.requests(Call::claim).front().received;
    auto posted = cloud.requests(Call::result).front().received;
    auto agent = std::chrono::nanoseconds(std::stoll(text(scratch / "record/agent-ended")) -
                                          std::stoll(text(scratch / "record/agent-started")));
    // What is left after taking out the agent's share: with 900 ms from claim to post and an agent
    // that ran for 700 ms, the runner took 200 ms. The figure is recorded and printed but has no
    // limit here.
    auto own = std::chrono::duration_cast<std::chrono::milliseconds>(posted - claim - agent);
    RecordProperty("runner_ms_from_claim_to_result_without_agent", std::to_string(own.count()));
    std::cout << "claim to result post: " << std::chrono::duration_cast<std::chrono::milliseconds>(posted - claim).count()
              << " ms, of which the agent " << std::chrono::duration_cast<std::chrono::milliseconds>(agent).count()
              << " ms, the runner " << own.count() << " ms\n";

    auto stopAsked = std::chrono::steady_clock::now();
    ASSERT_EQ(::kill(harness.pid(), SIGTERM), 0);
    // The result is empty if the process is still running at the deadline, so it is asserted
    // before the exit code is read.
    auto status = harness.child().waitUntil(std::chrono::steady_clock::now() + 15s);
    ASSERT_TRUE(status) << "the harness did not stop within 15 seconds\n" << harness.log();
    EXPECT_LT(std::chrono::steady_clock::now() - stopAsked, 15s);
    EXPECT_EQ(status->exitCode, 0) << harness.log();
    // The exit of the harness says nothing about its children, so the whole process group is
    // waited for separately.
    EXPECT_TRUE(harness.child().waitGroupGone(std::chrono::steady_clock::now() + 5s)) << "something still runs";

    const auto log = harness.log();
    EXPECT_NE(log.find("paired this computer as runner runner-e2e"), std::string::npos) << log;
    EXPECT_NE(log.find("stopping on SIGTERM"), std::string::npos) << log;
    EXPECT_NE(log.find("runner stopped\n"), std::string::npos) << log;
    // One log line: a UTC time to the second, a space, at least one character and a newline.
    std::regex line(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ [^\n]+\n)");
    // Walks the log from match to match. With match_continuous each match must begin exactly where
    // the last one ended, so stray text between two lines fails instead of being skipped, and so
    // does a last line without its newline.
    for (auto at = log.cbegin(); at != log.cend();) {
        std::smatch match;
        ASSERT_TRUE(std::regex_search(at, log.cend(), match, line, std::regex_constants::match_continuous))
            << "not a runner-log line at: " << std::string(at, log.cend());
        at = match[0].second;
    }
}

// A job with a connection, guarded for real: the stand-in agent is an MCP SDK client that reaches
// the reference MCP server, started as an allowed command, only through the job's guard.
TEST(RunnerHarnessTest, AJobWithAConnectionIsGuarded)
{
    test::TemporaryGitRepository repository;
    auto scratch = repository.scratch();
    // Both paths are quoted so that a space in either does not split it into two arguments. The
    // same string is hashed for the secrets file, so even a changed quote would count as another
    // command.
    std::string command = "\"" + test::nodeExecutable().string() + "\" \"" + test::everythingServer.string() + "\" stdio";
    // The tools as the server lists them, so the job can carry the confirmed fingerprint of one.
    auto tools = listMCPServerTools(MCPTools::CommandTarget{test::nodeExecutable().string(), {test::everythingServer, "stdio"}, {}},
                                    30s);
    auto echo = std::find_if(tools.begin(), tools.end(), [](const auto& t) { return t.name == "echo"; });
    // The iterator is dereferenced below for the fingerprint, which is valid only if the server
    // did list echo.
    ASSERT_NE(echo, tools.end());

    FakeCloud cloud;
    cloud.addRunner("runner-1", "token-1");
    Job job = developerJob("job-guarded", repository);
    JobConnector everything = everythingConnection(command);
    // Only echo is confirmed, by its current fingerprint. The tool get-sum is not listed and falls
    // back to the modes of its group, which is how the second call comes to be held.
    everything.tools = {{"echo", ToolMode::alwaysAllow, echo->fingerprint(), 5}};
    // The copy differs in its source, while the secrets file allows it the hash of the original
    // command. The hashes do not match, so this connection is refused and the job must go on
    // without it.
    JobConnector broken = everything;
    broken.id = "c-broken";
    broken.name = "Broken";
    broken.source = command + " --other";
    job.connectors = {{everything, broken}};
    cloud.queueJob(job);

    // The stream is a temporary and is closed at the end of the statement, so the file is complete
    // on disk before the harness is started.
    std::ofstream(scratch / "secrets.json")
        << R"({"c-every":{"allowedCommand":")" << sha256Hex(command) << R"("},"c-broken":{"allowedCommand":")" << sha256Hex(command) << R"("}})";
    // The agent sees each tool under the connection's name in lower case, two underscores and the
    // tool's own name. One call is expected to pass and one to be held.
    JSON calls = JSON::array({
        JSON::object({{"name", "everything__echo"}, {"arguments", JSON::object({{"message", "through the guard"}})}}),
        JSON::object({{"name", "everything__get-sum"}, {"arguments", JSON::object({{"a", 1}, {"b", 2}})}}),
    });
    Harness harness({"--api", cloud.url(), "--runner-id", "runner-1", "--token", "token-1", "--work-root",
                     (scratch / "work").string(), "--connection-secrets", (scratch / "secrets.json").string()},
                    scratch, std::filesystem::path(TESSARONT_SOURCE_DIR) / "tests/e2e/standin-guard",
                    {{"TESSARONT_E2E_CALLS", calls.text()}});
    ASSERT_TRUE(cloud.waitUntil([&](const auto& state) { return state.results.contains(job.id); }, 90s)) << harness.log();
    const JSON result = cloud.snapshot().results.at(job.id);

    // The agent was pointed at the guard with its token.
    auto config = parseJSON(text(scratch / "record/mcp-config.json"));
    ASSERT_TRUE(config);
    const JSON& server = *config->find("mcpServers")->find("tessaront");
    EXPECT_TRUE(stringMember(server, "url").starts_with("http://127.0.0.1:")) << server.text();
    EXPECT_TRUE(stringMember(*server.find("headers"), "Authorization").starts_with("Bearer ")) << server.text();

    // The allowed call reached the server; the unconfirmed one was held and comes back as an escalation.
    std::string summary = text(scratch / "record/agent-summary");
    EXPECT_NE(summary.find("everything__echo: ok: Echo: through the guard"), std::string::npos) << summary;
    EXPECT_NE(summary.find("everything__get-sum: error: Held for the person's approval"), std::string::npos) << summary;
    EXPECT_EQ(stringMember(result, "status"), "escalated") << encodeJSON(result);
    // The held call is the only one counted as refused; the connection that could not start adds
    // nothing to the number.
    EXPECT_EQ(result.member("guardRefusals"), JSON(1)) << encodeJSON(result);
    const auto* escalations = result.find("escalations");
    // The checks run from left to right and stop at the first that fails, so the array is not
    // touched unless it exists. Exactly one escalation makes front() valid below.
    ASSERT_TRUE(escalations && escalations->arrayValue() && escalations->arrayValue()->size() == 1) << encodeJSON(result);
    const JSON& draft = escalations->arrayValue()->front();
    EXPECT_EQ(stringMember(draft, "verdict"), "The developer role wants to call get-sum in Everything");
    // The arguments travel as a string of JSON inside the JSON, and the hash is taken over that
    // inner text, {"a":1,"b":2}, without the escapes. A change in spacing or key order would give
    // another hash.
    EXPECT_EQ(draft.find("toolCall")->text(),
              R"({"arguments":"{\"a\":1,\"b\":2}","argumentsHash":")" + sha256Hex(R"({"a":1,"b":2})") +
                  R"(","connectorId":"c-every","connectorName":"Everything","tool":"get-sum"})");
    EXPECT_NE(stringMember(result, "summary").find("A connection was not available: Broken: This computer has not allowed the command of this connection."),
              std::string::npos) << encodeJSON(result);

    // The allowed call was counted in this runner start's usage file.
    auto usage = parseJSON(text(scratch / "home/.tessaront/usage.json"));
    ASSERT_TRUE(usage);
    // The held get-sum is absent, so a call that did not go through does not use up a daily limit.
    EXPECT_EQ(usage->find("calls")->text(), R"({"c-every/echo":1})");

    ASSERT_EQ(::kill(harness.pid(), SIGTERM), 0);
    auto status = harness.child().waitUntil(std::chrono::steady_clock::now() + 15s);
    ASSERT_TRUE(status) << harness.log();
    EXPECT_EQ(status->exitCode, 0) << harness.log();
    EXPECT_TRUE(harness.child().waitGroupGone(std::chrono::steady_clock::now() + 5s)) << "something still runs";
}

// One half-sent request at a job's guard port (a body announced at 500,000 bytes, then a byte a
// second) used to keep its connection thread reading for the 30 s request limit, and the guard's
// stop waited for it: the harness then gave up at its 15 s stop limit with status 1, and the job's
// result was never posted. The guard's stop now ends its connections at once.
TEST(RunnerHarnessTest, AHalfSentRequestAtTheGuardNeitherHoldsTheStopNorLosesTheResult)
{
    test::TemporaryGitRepository repository;
    auto scratch = repository.scratch();
    std::string command = "\"" + test::nodeExecutable().string() + "\" \"" + test::everythingServer.string() + "\" stdio";
    FakeCloud cloud;
    cloud.addRunner("runner-1", "token-1");
    Job job = developerJob("job-held-port", repository);
    job.connectors = {{everythingConnection(command)}};
    cloud.queueJob(job);
    std::ofstream(scratch / "secrets.json") << R"({"c-every":{"allowedCommand":")" << sha256Hex(command) << R"("}})";

    Harness harness({"--api", cloud.url(), "--runner-id", "runner-1", "--token", "token-1", "--work-root",
                     (scratch / "work").string(), "--connection-secrets", (scratch / "secrets.json").string()},
                    scratch, std::filesystem::path(TESSARONT_SOURCE_DIR) / "tests/e2e/standin-waiting");
    // The agent's configuration carries the guard's address and token, so once the file is there
    // the port can be read from it.
    ASSERT_TRUE(test::waitForFile(scratch / "record", "mcp-config.json", 90s)) << harness.log();
    auto config = parseJSON(text(scratch / "record/mcp-config.json"));
    ASSERT_TRUE(config) << text(scratch / "record/mcp-config.json");
    const JSON& server = *config->find("mcpServers")->find("tessaront");
    std::string url = stringMember(server, "url");
    // stoi stops at the first character that is not a digit, so a path after the port does no
    // harm: from 4321/mcp it takes 4321.
    int port = std::stoi(url.substr(std::string("http://127.0.0.1:").size()));
    std::string authorization = stringMember(*server.find("headers"), "Authorization");

    // Any local user can hold a request open; the job's own agent can do it with the token.
    const std::string slowBody = "POST /mcp HTTP/1.1\r\nContent-Length: 500000\r\n\r\n{";
    // The first peer has no token and the second has the agent's, so the stop is tried with an
    // unauthorized and an authorized request open. At one byte a second the announced body would
    // take more than five days, so neither can complete during the test.
    test::SlowPeers stranger(port, 1, {slowBody, "x"});
    test::SlowPeers agent(port, 1, {"POST /mcp HTTP/1.1\r\nAuthorization: " + authorization + "\r\nContent-Length: 500000\r\n\r\n{", "x"});
    ASSERT_TRUE(stranger.waitAllConnected());
    ASSERT_TRUE(agent.waitAllConnected());
    {
        // Connections are accepted in order: once a later one is answered, both are in.
        const std::string ping = R"({"jsonrpc":"2.0","id":1,"method":"ping"})";
        test::LoopbackPeer probe(port);
        // This request announces its exact length, so it is complete at once and can be answered
        // while the other two stay open.
        probe.send("POST /mcp HTTP/1.1\r\nAuthorization: " + authorization + "\r\nContent-Length: " +
                   std::to_string(ping.size()) + "\r\n\r\n" + ping);
        ASSERT_TRUE(probe.readAll().starts_with("HTTP/1.1 200 OK"));
    }

    auto stopAsked = std::chrono::steady_clock::now();
    ASSERT_EQ(::kill(harness.pid(), SIGTERM), 0);
    // Waits twice as long as the 15 seconds allowed below, so a slow stop is still measured and
    // reported with its time.
    auto status = harness.child().waitUntil(std::chrono::steady_clock::now() + 30s);
    auto took = std::chrono::steady_clock::now() - stopAsked;
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(took).count();
    // Recorded before the assertions, so the time is kept even when one of them ends the test.
    RecordProperty("stop_ms_with_a_half_sent_request_at_the_guard", std::to_string(ms));
    std::cout << "stop with a half-sent request at the guard: " << ms << " ms\n";
    ASSERT_TRUE(status) << harness.log();
    EXPECT_EQ(status->exitCode, 0) << harness.log();
    EXPECT_LT(took, 15s);
    auto results = cloud.snapshot().results;
    ASSERT_TRUE(results.contains(job.id)) << "no result was posted\n" << harness.log();
    // The agent was still waiting when the stop came, so the job counts as failed. What matters is
    // that the cloud hears of it at all.
    EXPECT_EQ(stringMember(results.at(job.id), "status"), "failed") << encodeJSON(results.at(job.id));
    EXPECT_TRUE(harness.child().waitGroupGone(std::chrono::steady_clock::now() + 5s)) << "something still runs";
}

// One job for a paired runner whose agent leaves children behind, each carrying the test's mark.
class RunnerHarnessChildrenTest : public testing::Test {
protected:
    // Registers the runner and queues the job before the harness starts, so its first claim can
    // find it. The mark is put in the harness's environment, which its descendants inherit, and so
    // they can be found even after they leave its session. The caller owns the harness and
    // destroys it before the fixture's cloud and repository go.
    std::unique_ptr<Harness> start(const std::string& jobId, const std::filesystem::path& standIns, const std::string& leave)
    {
        m_cloud.addRunner("runner-1", "token-1");
        m_job = developerJob(jobId, m_repository);
        m_cloud.queueJob(m_job);
        return std::make_unique<Harness>(
            std::vector<std::string>{"--api", m_cloud.url(), "--runner-id", "runner-1", "--token", "token-1", "--work-root",
                                     (m_scratch / "work").string()},
            m_scratch, standIns, Environment{{"TESSARONT_E2E_LEAVE", leave}, {test::markVariable, m_mark}});
    }

    test::TemporaryGitRepository m_repository;
    // Initialized from m_repository, so it has to be declared after it.
    std::filesystem::path m_scratch = m_repository.scratch();
    FakeCloud m_cloud;
    Job m_job;
    // GoogleTest builds a new fixture for each test, so each one gets its own mark and does not
    // count the processes of another.
    const std::string m_mark = test::freshMark();
};

// An agent's children that call setsid and leave the worktree used to outlive the job and then
// the runner (re-parented to init once it was gone). Nothing the agent started is left once the
// job's result is posted.
TEST_F(RunnerHarnessChildrenTest, NothingAnAgentStartedOutlivesItsJob)
{
    // Leaves detached children in three shapes: a single process, one whose parent shell has gone,
    // and a shell with children of its own. The sleeps last over ten minutes, far beyond any wait
    // here, so one that is missing was ended and did not simply finish.
    auto harness = start("job-leaves-children", standInFolder,
                         "(cd / && setsid sleep 603 &); (setsid sh -c 'cd /; (sleep 604 &); sleep 605' &); "
                         "(setsid sh -c 'cd /tmp; sleep 606 & sleep 607' &)");
    ASSERT_TRUE(m_cloud.waitUntil([&](const auto& state) { return state.results.contains(m_job.id); }, 60s)) << harness->log();
    EXPECT_EQ(stringMember(m_cloud.snapshot().results.at(m_job.id), "status"), "succeeded");
    auto left = test::processesMarked(m_mark);
    // The harness carries the mark too and is meant to be running still, so it is taken out before
    // the list is checked.
    std::erase(left, harness->pid());
    EXPECT_TRUE(left.empty()) << left.size() << " processes of the job still run, the first " << left.front();

    ASSERT_EQ(::kill(harness->pid(), SIGTERM), 0);
    auto status = harness->child().waitUntil(std::chrono::steady_clock::now() + 15s);
    ASSERT_TRUE(status) << harness->log();
    EXPECT_EQ(status->exitCode, 0) << harness->log();
    // Looked up again after the exit, this time without an exception for the harness, as it should
    // be gone as well.
    left = test::processesMarked(m_mark);
    EXPECT_TRUE(left.empty()) << left.size() << " processes of the runner still run, the first " << left.front();
    // Cleans up after a failed expectation, so that no sleeping process is left on the machine.
    for (pid_t pid : left)
        ::kill(pid, SIGKILL);
}

// A runner that is killed in the middle of a job used to leave the job's agent and everything it
// started running. Each run's helper ends them all once the runner is gone.
TEST_F(RunnerHarnessChildrenTest, NothingOfAJobOutlivesARunnerThatIsKilled)
{
    auto harness = start("job-runner-killed", std::filesystem::path(TESSARONT_SOURCE_DIR) / "tests/e2e/standin-waiting",
                         "(cd / && setsid sleep 603 &)");
    // Waits until the agent is known to be running. A kill before that could pass the test without
    // there being anything to clean up.
    ASSERT_TRUE(test::waitForFile(m_scratch / "record", "waiting", 60s)) << harness->log();
    // SIGKILL cannot be caught, so the runner gets no chance to clean up and the work must be done
    // by another process.
    ASSERT_EQ(::kill(harness->pid(), SIGKILL), 0);
    ASSERT_TRUE(harness->child().waitUntil(std::chrono::steady_clock::now() + 15s));
    // The cleanup starts after the runner's death, so the processes are given up to ten seconds to
    // go instead of being checked once.
    EXPECT_TRUE(test::waitMarkedGone(m_mark, 10s)) << "the job's processes outlived the runner";
    for (pid_t pid : test::processesMarked(m_mark))
        ::kill(pid, SIGKILL);
}

// The cloud has no runner registered, so the first heartbeat is refused. The runner must then end
// without any signal from the test.
TEST(RunnerHarnessTest, ARunnerTheCloudRefusesEndsByItselfAndForgetsItsCredentials)
{
    test::TemporaryFolder scratch;
    FakeCloud cloud;
    Harness harness({"--api", cloud.url(), "--runner-id", "runner-gone", "--token", "revoked", "--work-root",
                     (scratch.path() / "work").string()},
                    scratch.path());
    auto status = harness.child().waitUntil(std::chrono::steady_clock::now() + 15s);
    ASSERT_TRUE(status) << harness.log();
    // Status 3 sets the refusal apart from the 0 of a requested stop.
    EXPECT_EQ(status->exitCode, 3) << harness.log();
    auto log = harness.log();
    // The expected text is taken from the error itself, so a change of its wording does not break
    // the test.
    EXPECT_NE(log.find(RunnerAPIError::unauthorized().message()), std::string::npos) << log;
    EXPECT_NE(log.find("runner credentials removed"), std::string::npos) << log;
    // Exactly one heartbeat and no claim: the refusal is final, with no second try and no request
    // for work.
    EXPECT_EQ(cloud.requests(Call::heartbeat).size(), 1u);
    EXPECT_TRUE(cloud.requests(Call::claim).empty());
}

TEST(RunnerHarnessTest, SIGINTStopsAnIdleRunnerPromptly)
{
    test::TemporaryFolder scratch;
    FakeCloud cloud;
    cloud.addRunner("runner-1", "token-1");
    Harness harness({"--api", cloud.url(), "--runner-id", "runner-1", "--token", "token-1", "--work-root",
                     (scratch.path() / "work").string()},
                    scratch.path());
    // A first claim shows that the runner is through its start and in its loop, so the signal
    // arrives while it has no job.
    ASSERT_TRUE(cloud.waitForCalls(Call::claim, 1)) << harness.log();
    // Give the loop its rest: the claim found nothing.
    auto asked = std::chrono::steady_clock::now();
    ASSERT_EQ(::kill(harness.pid(), SIGINT), 0);
    auto status = harness.child().waitUntil(std::chrono::steady_clock::now() + 15s);
    ASSERT_TRUE(status) << harness.log();
    EXPECT_EQ(status->exitCode, 0) << harness.log();
    // Much tighter than the 15 second wait above, so a runner that first sleeps out a long rest
    // fails here.
    EXPECT_LT(std::chrono::steady_clock::now() - asked, 5s);
    EXPECT_NE(harness.log().find("stopping on SIGINT"), std::string::npos) << harness.log();
}


// Pausing stops the claims but not the discovery of tools. Three connections cover a document
// fetched over HTTP, a command that was not allowed and one that was.
TEST(RunnerHarnessTest, APausedRunnerStillPostsTheToolsOfWaitingConnections)
{
    test::TemporaryFolder scratch;
    // Answers every request with the same small OpenAPI document. One operation has an operationId
    // and the other has none, so both ways of naming a tool are covered.
    test::LoopbackHTTPServer documents([](const test::ServerRequest&) {
        test::ServerResponse response;
        response.body = "openapi: 3.1.0\npaths:\n  /z/{id}: {get: {operationId: getZ}}\n  /a: {post: {}}\n";
        return response;
    });
    FakeCloud cloud;
    cloud.addRunner("runner-1", "token-1");
    // Set before the harness starts; otherwise a claim could slip through ahead of the pause and
    // fail the last check.
    cloud.setPaused(true);
    // This computer allowed the reference server's command, as the keyring would say.
    const std::string allowed = test::nodeExecutable().string() + " " + test::everythingServer.string() + " stdio";
    // Just mcp-2 gets an entry, so mcp-1 is the connection whose command this computer has not
    // allowed.
    std::ofstream(scratch.path() / "secrets.json") << R"({"mcp-2":{"allowedCommand":")" << sha256Hex(allowed) << R"("}})";
    cloud.setPendingConnectors({{"p1", "rest-1", ConnectorKind::rest, documents.url() + "/openapi.yaml"},
                                {"p1", "mcp-1", ConnectorKind::mcp, "some-server --stdio"},
                                {"p1", "mcp-2", ConnectorKind::mcp, allowed}});
    Harness harness({"--api", cloud.url(), "--runner-id", "runner-1", "--token", "token-1", "--work-root",
                     (scratch.path() / "work").string(), "--connection-secrets", (scratch.path() / "secrets.json").string()},
                    scratch.path());
    ASSERT_TRUE(cloud.waitUntil([](const auto& state) { return state.discoveries.size() >= 3; })) << harness.log();
    auto posted = cloud.snapshot().discoveries;
    // The checks go by position, so they also require that the discoveries are posted in the order
    // of the pending list.
    EXPECT_EQ(posted[0].first, "p1/rest-1");
    const JSON* tools = posted[0].second.find("tools");
    ASSERT_TRUE(tools && tools->arrayValue()) << encodeJSON(posted[0].second);
    ASSERT_EQ(tools->arrayValue()->size(), 2u);
    // The operationId is used as the name where there is one. The other tool is named from its
    // method and path, so post on /a becomes post_a. The get operation falls into the read-only
    // group.
    EXPECT_EQ(stringMember(tools->arrayValue()->at(0), "name"), "getZ");
    EXPECT_EQ(stringMember(tools->arrayValue()->at(0), "group"), "read_only");
    EXPECT_EQ(stringMember(tools->arrayValue()->at(1), "name"), "post_a");
    EXPECT_EQ(posted[1].first, "p1/mcp-1");
    // A refused command is posted as an error in place of tools, and it does not keep the next
    // connection from being listed.
    EXPECT_EQ(stringMember(posted[1].second, "error"),
              "This computer has not allowed the command. Allow it in Tessaront on this computer.");
    EXPECT_EQ(posted[2].first, "p1/mcp-2");
    const JSON* serverTools = posted[2].second.find("tools");
    ASSERT_TRUE(serverTools && serverTools->arrayValue() && !serverTools->arrayValue()->empty()) << encodeJSON(posted[2].second);
    // Checked after all three discoveries have arrived, when the runner has had the time to claim
    // if it was going to.
    EXPECT_TRUE(cloud.requests(Call::claim).empty()) << "a paused runner claimed";

    ASSERT_EQ(::kill(harness.pid(), SIGTERM), 0);
    auto status = harness.child().waitUntil(std::chrono::steady_clock::now() + 15s);
    ASSERT_TRUE(status) << harness.log();
    EXPECT_EQ(status->exitCode, 0) << harness.log();
}

}
}
