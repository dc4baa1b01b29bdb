/*
 * Checks HTTPRunnerAPI over real loopback HTTP: a test sets the answer, makes a call, then
 * inspects both what the call returned or threw and what the server received. The fixture shares
 * one client, one server and one API object within a test, and the server keeps its requests, so
 * table-driven tests compare counts before and after each call. Further tests cover which base
 * addresses are accepted at all, how a stop ends a waiting call, and how calls share a connection.
 */
#include "TessarontRunner/loop/HTTPRunnerAPI.h"

#include "foundation/net/HTTPClient.h"
#include "foundation/json/JSON.h"
#include "contracts/Records.h"
#include "tests/foundation/net/KeepAliveServer.h"
#include "tests/support/LoopbackHTTPServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace tessaront {
namespace {

using namespace std::chrono_literals;
using test::LoopbackHTTPServer;
using test::ServerRequest;
using test::ServerResponse;

// A server that answers every request with what the test sets.
class Answering {
public:
    Answering()
        : m_server([this](const ServerRequest&) {
              // The handler and answer() take the same lock, and the returned copy is made before
              // it is released, so a request never sees a half-replaced answer.
              std::lock_guard lock(m_mutex);
              return m_answer;
          })
    {
    }

    // The answer stays in force for later requests until it is replaced, so a table has to set it
    // before each call.
    void answer(ServerResponse response)
    {
        std::lock_guard lock(m_mutex);
        m_answer = std::move(response);
    }

    LoopbackHTTPServer& server() { return m_server; }

private:
    std::mutex m_mutex;
    // Tests that look only at the request can leave this default in place.
    ServerResponse m_answer = ServerResponse::json(200, "{}");
    // Declared last on purpose: the handler uses the mutex and the answer, so both must exist
    // before the server starts and must outlive it.
    LoopbackHTTPServer m_server;
};

class HTTPRunnerAPITest : public ::testing::Test {
protected:
    HTTPClient client;
    Answering cloud;
    // Initialized after the client and the server it depends on. The base carries a path and a
    // query that must not turn up in any request target; only its origin counts.
    HTTPRunnerAPI api{cloud.server().url() + "/some/base/path?x=1", "runner-token-1", client};

    ServerRequest onlyRequest()
    {
        auto requests = cloud.server().requests();
        EXPECT_EQ(requests.size(), 1u);
        // The expectation records a wrong count but does not stop the test, so an empty list needs
        // its own way out before front() is called.
        return requests.empty() ? ServerRequest{} : requests.front();
    }
};

// These values appear again in the expected heartbeat body: the platform as "linux", the executor
// as "claude_code", installed true and signedIn false.
Heartbeat sampleHeartbeat()
{
    return Heartbeat{"dev", RunnerPlatform::linux, true,
                     std::vector<ExecutorStatus>{{Executor::claudeCode, true, false}}};
}

TEST_F(HTTPRunnerAPITest, EachCallPostsItsBodyToItsPathWithTheBearer)
{
    // The call checks the parsed answer itself, while path and body are compared with the request
    // that the server recorded.
    struct Case {
        const char* name;
        std::function<void()> call;
        std::string answer;
        std::string path;
        std::string body;
    };
    const std::vector<Case> cases = {
        {"heartbeat", [&] { EXPECT_TRUE(api.heartbeat(sampleHeartbeat(), {}).paused); }, R"({"paused":true})",
         "/v1/runner/heartbeat",
         R"({"runnerVersion":"dev","platform":"linux","busy":true,"executors":[{"executor":"claude_code","installed":true,"signedIn":false}]})"},
        {"heartbeat without executors leaves the key out",
         [&] { EXPECT_FALSE(api.heartbeat(Heartbeat{"1.2", RunnerPlatform::linux, false, std::nullopt}, {}).paused); },
         R"({"paused":false})", "/v1/runner/heartbeat", R"({"runnerVersion":"1.2","platform":"linux","busy":false})"},
        {"claim",
         [&] {
             auto answer = api.claim({});
             // Inside a lambda a failed ASSERT leaves only the lambda, which keeps the next line
             // from reading an absent job; the loop still goes on to check the request.
             ASSERT_TRUE(answer.job);
             EXPECT_EQ(answer.job->id, "job-1");
         },
         R"({"job":{"id":"job-1","projectId":"p","repositoryPath":"/r","role":"developer","trigger":"manual","executor":"codex"}})",
         "/v1/runner/jobs/claim", "{}"},
        {"result in canonical text",
         [&] { api.result("job-1", JSON::object({{"summary", "done"}, {"status", "succeeded"}}), {}); }, "{}",
         "/v1/runner/jobs/job-1/result", R"({"status":"succeeded","summary":"done"})"},
        {"connectors",
         [&] {
             auto list = api.connectors({});
             ASSERT_EQ(list.connectors.size(), 1u);
             EXPECT_EQ(list.connectors[0].source, "npx server");
         },
         R"({"connectors":[{"projectId":"p","id":"c","kind":"mcp","source":"npx server"}]})", "/v1/runner/connectors",
         "{}"},
        {"tools",
         [&] { api.tools("p1", "c1", ConnectorDiscovery{true, std::nullopt, std::nullopt}, {}); }, "{}",
         "/v1/runner/projects/p1/connectors/c1/tools", R"({"signIn":true})"},
        {"progress",
         [&] { EXPECT_FALSE(api.progress("job-1", JobProgress{JobStep{JobStepKind::editing, "a.txt"}}, {})); }, "{}",
         "/v1/runner/jobs/job-1/progress", R"({"step":{"kind":"editing","target":"a.txt"}})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cloud.answer(ServerResponse::json(200, c.answer));
        // Requests pile up across the cases, so each one expects exactly one more than before and
        // reads the last.
        auto before = cloud.server().requests().size();
        c.call();
        auto requests = cloud.server().requests();
        ASSERT_EQ(requests.size(), before + 1);
        const auto& request = requests.back();
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.target, c.path);
        EXPECT_EQ(request.header("Authorization"), "Bearer runner-token-1");
        EXPECT_EQ(request.header("Content-Type"), "application/json");
        // Compared as text, so key order matters: the result case passes summary before status,
        // yet status must be sent first.
        EXPECT_EQ(request.body, c.body);
    }
}

TEST_F(HTTPRunnerAPITest, IdsAreEncodedAsOnePathSegment)
{
    struct Case {
        std::string id;
        std::string segment;
    };
    // Unreserved characters pass unchanged and others become percent-encoded bytes: in "a/b c" the
    // slash turns into %2F and the space into %20, and the two UTF-8 bytes of the accented letter
    // are encoded one by one. A literal percent sign becomes %25, so it cannot be read as an
    // escape. Three dots have no special meaning in a path and stay.
    const std::vector<Case> cases = {
        {"a/b c", "a%2Fb%20c"},
        {"AZaz09-._~", "AZaz09-._~"},
        {"caf\xC3\xA9", "caf%C3%A9"},
        {"../admin", "..%2Fadmin"},
        {"a?b#c%d", "a%3Fb%23c%25d"},
        {"...", "..."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        auto before = cloud.server().requests().size();
        api.result(c.id, JSON::object(), {});
        // The same id is used for the project and the connector, so both places in the path are
        // checked.
        api.tools(c.id, c.id, ConnectorDiscovery{}, {});
        auto requests = cloud.server().requests();
        ASSERT_EQ(requests.size(), before + 2);
        EXPECT_EQ(requests[before].target, "/v1/runner/jobs/" + c.segment + "/result");
        EXPECT_EQ(requests[before + 1].target, "/v1/runner/projects/" + c.segment + "/connectors/" + c.segment + "/tools");
    }
}

TEST_F(HTTPRunnerAPITest, IdsThatWouldChangeThePathAreRefusedBeforeAnyRequest)
{
    // Encoding cannot help with these: an empty id leaves an empty segment, and one or two dots
    // are unreserved characters that URL resolution treats as the current or the parent folder.
    for (std::string id : {"", ".", ".."}) {
        SCOPED_TRACE("id \"" + id + "\"");
        EXPECT_THROW(api.result(id, JSON::object(), {}), Error);
        EXPECT_THROW(api.progress(id, JobProgress{JobStep{JobStepKind::reading}}, {}), Error);
        EXPECT_THROW(api.tools("p", id, ConnectorDiscovery{}, {}), Error);
        EXPECT_THROW(api.tools(id, "c", ConnectorDiscovery{}, {}), Error);
    }
    // Checked once after all the ids, so a single request sent by any of the refused calls would
    // show.
    EXPECT_TRUE(cloud.server().requests().empty());
}

TEST_F(HTTPRunnerAPITest, StatusesMapToTheirFailures)
{
    // The slash in the id shows that the path in a failure is the encoded one, with j%2F1. A true
    // result means the job is gone.
    auto progress = [&] { return api.progress("j/1", JobProgress{JobStep{JobStepKind::running, "make"}}, {}); };
    struct Case {
        const char* name;
        ServerResponse answer;
        std::function<void()> call;
        // Empty means the call must return normally; its own expectations then check the value.
        std::optional<RunnerAPIError> failure;
    };
    // The same status can mean different things: 409 tells progress that the job is gone, but it
    // is a failure for a result.
    const std::vector<Case> cases = {
        {"401 is unauthorized on any call", ServerResponse::json(401, "{}"), [&] { api.claim({}); },
         RunnerAPIError::unauthorized()},
        {"401 on progress is unauthorized too", ServerResponse::json(401, "{}"), [&] { progress(); },
         RunnerAPIError::unauthorized()},
        {"500 names the path", ServerResponse::json(500, R"({"error":"boom"})"), [&] { api.heartbeat(sampleHeartbeat(), {}); },
         RunnerAPIError::http("/v1/runner/heartbeat", 500)},
        {"500 on progress fails with the job's progress path", ServerResponse::json(500, "{}"), [&] { progress(); },
         RunnerAPIError::http("/v1/runner/jobs/j%2F1/progress", 500)},
        {"404 on progress means gone", ServerResponse::json(404, "{}"), [&] { EXPECT_TRUE(progress()); }, std::nullopt},
        {"409 on progress means gone", ServerResponse::json(409, "{}"), [&] { EXPECT_TRUE(progress()); }, std::nullopt},
        {"409 on a result is a failure", ServerResponse::json(409, "{}"),
         [&] { api.result("j", JSON::object(), {}); }, RunnerAPIError::http("/v1/runner/jobs/j/result", 409)},
        {"204 to claim is no job", ServerResponse::json(204, ""), [&] { EXPECT_FALSE(api.claim({}).job); }, std::nullopt},
        {"an empty 200 to claim is no job", ServerResponse::json(200, ""), [&] { EXPECT_FALSE(api.claim({}).job); },
         std::nullopt},
        {"a null job is no job", ServerResponse::json(200, R"({"job":null})"), [&] { EXPECT_FALSE(api.claim({}).job); },
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cloud.answer(c.answer);
        if (!c.failure) {
            c.call();
            continue;
        }
        try {
            c.call();
            // Reached only if the call returned without throwing. An exception of another type is
            // not caught here and fails the test as well.
            ADD_FAILURE() << "no failure";
        } catch (const RunnerAPIError& error) {
            EXPECT_EQ(error, *c.failure);
            EXPECT_EQ(error.message(), c.failure->message());
        }
    }
    EXPECT_EQ(RunnerAPIError::unauthorized().message(),
              "The cloud refused this runner: it was removed in the app. Connect this computer again.");
    EXPECT_EQ(RunnerAPIError::http("/v1/runner/heartbeat", 500).message(), "/v1/runner/heartbeat: HTTP 500");
}

TEST_F(HTTPRunnerAPITest, ARedirectIsNotFollowed)
{
    ServerResponse redirect = ServerResponse::json(302, "");
    // The target is the same server, so following the redirect would show up as a second request
    // in onlyRequest().
    redirect.headers.set("Location", cloud.server().url() + "/elsewhere");
    cloud.answer(redirect);
    try {
        api.claim({});
        ADD_FAILURE() << "no failure";
    } catch (const RunnerAPIError& error) {
        EXPECT_EQ(error, RunnerAPIError::http("/v1/runner/jobs/claim", 302));
    }
    EXPECT_EQ(onlyRequest().path, "/v1/runner/jobs/claim");
}

TEST_F(HTTPRunnerAPITest, AnswersThatDoNotReadFailWithARecordError)
{
    // A wrong type, a missing key and text that is not JSON each arrive with status 200, so the
    // failure has to come from reading the body.
    for (const char* body : {R"({"paused":"yes"})", "{}", "not json"}) {
        SCOPED_TRACE(body);
        cloud.answer(ServerResponse::json(200, body));
        EXPECT_THROW(api.heartbeat(sampleHeartbeat(), {}), RecordError);
    }
}

TEST_F(HTTPRunnerAPITest, AStopEndsAStalledCallPromptly)
{
    cloud.answer(ServerResponse::stalled());
    std::stop_source stop;
    // Set only for the cancelled kind, so a call that ends with another HTTP error still fails the
    // test.
    std::atomic<bool> failedCancelled = false;
    auto started = std::chrono::steady_clock::now();
    std::jthread caller([&] {
        try {
            api.heartbeat(sampleHeartbeat(), stop.get_token());
        } catch (const HTTPError& error) {
            failedCancelled = error.kind() == HTTPError::Kind::cancelled;
        }
    });
    // The stop must come while the call is waiting for its answer; without this wait it could be
    // requested before anything was sent.
    ASSERT_TRUE(cloud.server().waitFor([](const auto& requests) { return !requests.empty(); }));
    stop.request_stop();
    // Joining first makes sure the call has ended before the flag and the elapsed time are read.
    caller.join();
    EXPECT_TRUE(failedCancelled);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
}

TEST(HTTPRunnerAPIOriginTest, OnlyHTTPSOrLoopbackHTTPMayCarryTheToken)
{
    struct Case {
        const char* base;
        std::optional<std::string> origin;
    };
    // An accepted base is cut down to scheme, host and port: letters become lowercase, 8443 is
    // kept, and 80 is dropped because it is the default for http. The host 127.0.0.1.example.com
    // only starts like a loopback address, so comparing prefixes would wrongly let it through.
    const std::vector<Case> cases = {
        {"https://api.example.com/v1/base?x=1#f", "https://api.example.com"},
        {"https://api.example.com:8443", "https://api.example.com:8443"},
        {"HTTPS://API.Example.com/", "https://api.example.com"},
        {"http://127.0.0.1:8080/x", "http://127.0.0.1:8080"},
        {"http://localhost:9", "http://localhost:9"},
        {"http://[::1]:80/", "http://[::1]"},
        {"http://api.example.com", std::nullopt},
        {"http://127.0.0.1.example.com", std::nullopt},
        {"ftp://api.example.com", std::nullopt},
        {"file:///etc/passwd", std::nullopt},
        {"api.example.com", std::nullopt},
        {"", std::nullopt},
    };
    HTTPClient client;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.base);
        if (c.origin) {
            EXPECT_EQ(HTTPRunnerAPI::apiOrigin(c.base), *c.origin);
        } else {
            EXPECT_THROW(HTTPRunnerAPI::apiOrigin(c.base), RunnerAPIError);
            // The constructor must refuse the same bases, so no API object can exist that would
            // send the token there.
            EXPECT_THROW(HTTPRunnerAPI(c.base, "t", client), RunnerAPIError);
        }
    }
}

TEST(HTTPRunnerAPIConnections, CallsReuseOneConnectionWhateverTheClientGiven)
{
    // Heartbeats from the loop and progress posts from jobs' threads, in turn, as a tick and its
    // jobs send them.
    for (auto connections : {Connections::fresh, Connections::reused}) {
        SCOPED_TRACE(connections == Connections::fresh ? "a client that opens a connection per request"
                                                       : "a client that reuses them");
        // One fixed answer serves both kinds of call; progress still reports that the job is not
        // gone.
        test::KeepAliveServer server(R"({"paused":false})");
        HTTPClient client(HTTPClient::Options{connections, {}});
        HTTPRunnerAPI api(server.url(), "runner-token-1", client);
        for (int i = 0; i < 4; ++i)
            EXPECT_FALSE(api.heartbeat(sampleHeartbeat(), {}).paused);
        // Each post runs on a new thread that is joined at once, so requests never overlap and one
        // connection is enough. A connection kept per thread would raise the accepted count.
        for (int i = 0; i < 2; ++i)
            std::jthread([&] { EXPECT_FALSE(api.progress("job-1", JobProgress{JobStep{JobStepKind::editing, "a"}}, {})); })
                .join();
        // Four heartbeats and two progress posts, six requests in all, arrive over a single
        // accepted connection, even when the client passed in is set to open fresh ones.
        EXPECT_EQ(server.accepted(), 1);
    }
}

}
}
