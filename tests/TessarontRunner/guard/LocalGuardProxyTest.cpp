/*
 * Checks the guard that stands between an agent and the tools of a job's connections, using fake
 * upstreams instead of real servers. An opener gives the guard an upstream per connection, and
 * most of these upstreams write the calls they receive into a shared log, which shows whether a
 * call was forwarded or stopped. Tests call the guard directly or send JSON-RPC to its HTTP
 * endpoint. Each guard is made, then started, which opens the connections and gives the address,
 * and then stopped, which closes them and returns the summary of refused calls, held calls and
 * unavailable connections. The last tests use raw connections, threads and time limits to check
 * stopping and slow clients.
 */
#include "TessarontRunner/guard/LocalGuardProxy.h"

#include "TessarontRunner/connectors/SchemaError.h"
#include "TessarontRunner/guard/GuardTexts.h"
#include "TessarontRunner/guard/UsageCounter.h"
#include "foundation/net/HTTPClient.h"
#include "foundation/text/TextUnits.h"
#include "tests/TessarontRunner/guard/LoopbackPeer.h"
#include "tests/support/SlowPeers.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <iostream>
#include <mutex>
#include <thread>

namespace tessaront {
namespace {

using namespace std::chrono_literals;

// Calls the upstreams received, in order, from every thread.
struct CallLog {
    // Guards may call their upstreams from several threads at once, so calls and closed are to be
    // read and changed under this lock.
    std::mutex mutex;
    // Each entry pairs the connection id and the upstream's own tool name, as in "c1/search", with
    // the arguments as they were forwarded.
    std::vector<std::pair<std::string, JSON>> calls;
    std::vector<std::string> closed;

    // Takes the lock itself, so a caller that already holds the mutex would deadlock here.
    std::size_t size() {
        std::lock_guard lock(mutex);
        return calls.size();
    }
};

// Leaves the annotations out entirely unless readOnly is set, so both a tool with the hint and one
// without any annotations can be built.
ToolDescriptor tool(std::string name, std::optional<std::string> description = "Does it.", bool readOnly = false) {
    ToolDescriptor t{std::move(name), std::move(description), JSON::object({{"type", "object"}}), std::nullopt};
    if (readOnly)
        t.annotations = JSON::object({{"readOnlyHint", true}});
    return t;
}

// The fingerprint is taken from the descriptor given here, which makes exactly this form of the
// tool the confirmed one. Without a mode the connection's group decides, and without a limit the
// calls are not counted against one.
JobToolPolicy confirmedPolicy(const ToolDescriptor& t, std::optional<ToolMode> mode = std::nullopt,
                              std::optional<std::int64_t> limit = std::nullopt) {
    return {t.name, std::move(mode), t.fingerprint(), limit};
}

JobConnector connector(std::string id, std::string name, std::vector<JobToolPolicy> tools = {},
                       ToolMode write = ToolMode::needsApproval) {
    JobConnector c;
    c.id = std::move(id);
    c.name = std::move(name);
    c.kind = ConnectorKind::mcp;
    // This command is never run: the fake opener looks at the connection's id and nothing else.
    c.source = "node server.js";
    c.groups = {ToolMode::alwaysAllow, write};
    c.tools = std::move(tools);
    return c;
}

// An opener whose upstreams list the given tools per connection id; the tool "fails" throws.
UpstreamOpener fakeOpener(std::shared_ptr<CallLog> log, std::map<std::string, std::vector<ToolDescriptor>> tools) {
    // Everything is captured by value, the log through its shared pointer. The guard can keep the
    // opener, and the upstreams made from it, after the function that built them has returned.
    return [log, tools](const JobConnector& c) -> Upstream {
        auto listed = tools.find(c.id);
        // An id without an entry stands for a connection that cannot be opened. An entry with an
        // empty list would open and simply offer no tools.
        if (listed == tools.end())
            throw SchemaError("This computer has not allowed the command of this connection.");
        Upstream upstream;
        upstream.tools = listed->second;
        // The id is copied because c is a reference that need not live longer than the opening,
        // while this function is called later.
        upstream.call = [log, id = c.id](const ToolDescriptor& t, const JSON& arguments, std::stop_token) -> JSON {
            {
                // The call is logged before the check for "fails", so a call that throws still
                // appears in the log. The block ends the lock as soon as the entry is written.
                std::lock_guard lock(log->mutex);
                log->calls.emplace_back(id + "/" + t.name, arguments);
            }
            if (t.name == "fails")
                throw SchemaError("Bad request");
            return JSON::object({{"content", JSON::array({JSON::object({{"type", "text"}, {"text", "ok " + t.name}})})}});
        };
        // Records the id at each close, so a test can tell which connections were closed and that
        // none was closed twice.
        upstream.close = [log, id = c.id] {
            std::lock_guard lock(log->mutex);
            log->closed.push_back(id);
        };
        return upstream;
    };
}

// An answer without content gives a marker that no tool returns here, so an empty or unreadable
// answer is seen as a mismatch and does not crash the test.
std::string resultText(const JSON& result) {
    const JSON* content = result.find("content");
    if (!content || !content->arrayValue() || content->arrayValue()->empty())
        return "<no content>";
    return *content->arrayValue()->front().find("text")->stringValue();
}

// A result without the member does not equal true either, so successful results, which leave it
// out, count as no error.
bool isError(const JSON& result) { return result.member("isError") == JSON(true); }

const ToolDescriptor searchTool = tool("search", "Finds issues.", true);
// The space is deliberate test data: the upstream and the approvals use "create issue", while the
// agent sees "create_issue".
const ToolDescriptor createTool = tool("create issue", "Creates an issue.");
const ToolDescriptor deleteTool = tool("delete_issue", "Deletes an issue.");
const ToolDescriptor blockedTool = tool("purge", "Purges.");
// The name makes the fake upstream throw. Being confirmed and read-only, the tool gets past the
// guard, so the failure comes from the call itself.
const ToolDescriptor failingTool = tool("fails", std::nullopt, true);

// All guards of one test write to the same log, while m_url holds the address of the guard that
// startGuard started last.
class LocalGuardProxyTest : public testing::Test {
protected:
    // "Issue Tracker (work)" with search (confirmed, read-only), create issue (unconfirmed),
    // delete_issue (confirmed, always_allow group), purge (blocked) and fails.
    std::vector<JobConnector> connectors() const {
        JobConnector tracker = connector("c1", "Issue Tracker (work)",
                                         {confirmedPolicy(searchTool), confirmedPolicy(deleteTool),
                                          confirmedPolicy(blockedTool, ToolMode::blocked), confirmedPolicy(failingTool)},
                                         ToolMode::alwaysAllow);
        // Billing has no entry in tools(), so it fails to open whenever these connections are
        // used. That keeps one unavailable connection beside a working one.
        return {tracker, connector("c2", "Billing")};
    }
    // The upstream lists "create issue", for which connectors() has no policy. That gap is what
    // makes it the unconfirmed tool.
    std::map<std::string, std::vector<ToolDescriptor>> tools() const {
        return {{"c1", {searchTool, createTool, deleteTool, blockedTool, failingTool}}};
    }

    // Makes and starts a guard with the fixture's connections unless others are given. Without a
    // usage counter no daily limit applies. The caller has to stop the guard to get its summary.
    std::shared_ptr<LocalGuardProxy> startGuard(std::vector<ApprovedToolCall> approved = {},
                                                std::shared_ptr<UsageCounter> usage = nullptr,
                                                std::optional<std::vector<JobConnector>> jobConnectors = std::nullopt) {
        auto guard = LocalGuardProxy::make(jobConnectors.value_or(connectors()), approved, std::move(usage),
                                           fakeOpener(m_log, tools()));
        // Overwrites the address of a guard started earlier, so a test with two guards must save
        // the first address before starting the second.
        m_url = guard->start();
        return guard;
    }

    // One JSON-RPC request to the endpoint with the right token unless headers say otherwise.
    HTTPResponse post(const GuardProxy& guard, const std::string& body, HTTPHeaders headers = {},
                      const std::string& method = "POST", std::string url = "") const {
        HTTPRequest request;
        request.method = method;
        // An empty address means the guard started last. The token comes from the guard that is
        // passed in, so with two guards both have to be chosen together.
        request.url = url.empty() ? m_url : url;
        request.headers = std::move(headers);
        // The right token is added only when the test gave no Authorization header. An empty value
        // counts as given, which is how the case without a token is sent.
        if (!request.headers.find("Authorization"))
            request.headers.add("Authorization", "Bearer " + guard.token());
        request.body = body;
        return HTTPClient().send(request);
    }
    // For requests that must be answered with 200 and JSON. A body that cannot be parsed becomes a
    // null value, so the comparison in the test fails instead of the helper.
    JSON rpc(const GuardProxy& guard, const std::string& body) const {
        auto answer = post(guard, body);
        EXPECT_EQ(answer.status, 200) << body;
        EXPECT_EQ(answer.headers.find("Content-Type"), "application/json");
        return parseJSON(answer.body).value_or(JSON());
    }

    std::shared_ptr<CallLog> m_log = std::make_shared<CallLog>();
    std::string m_url;
};

// The second guard is never started and has its token all the same, so the token is made together
// with the guard and not when it starts.
TEST_F(LocalGuardProxyTest, TokenIsFreshAndTheAddressIsLoopback) {
    auto a = startGuard();
    auto b = LocalGuardProxy::make(connectors(), {}, nullptr, fakeOpener(m_log, tools()));
    // 48 hexadecimal digits stand for 24 bytes, that is 192 bits.
    EXPECT_EQ(a->token().size(), 48u);
    EXPECT_EQ(a->token().find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_NE(a->token(), b->token());
    EXPECT_TRUE(m_url.starts_with("http://127.0.0.1:")) << m_url;
    EXPECT_TRUE(m_url.ends_with("/mcp")) << m_url;
    a->stop();
    b->stop();
}

// Both calls to stop() must be harmless on a guard that never started, so cleanup code can call it
// without knowing how far the guard got.
TEST_F(LocalGuardProxyTest, StopWithoutStartAndTwice) {
    auto guard = LocalGuardProxy::make(connectors(), {}, nullptr, fakeOpener(m_log, tools()));
    EXPECT_EQ(guard->stop(), GuardProxy::Summary{});
    EXPECT_EQ(guard->stop(), GuardProxy::Summary{});
    EXPECT_TRUE(m_log->closed.empty()) << "nothing was opened";
    // The tools become known when the connections are opened. Before that, even a tool the
    // upstream would list is answered as one that does not exist.
    EXPECT_EQ(guard->call("issue_tracker_work__search", std::nullopt), errorToolResult("There is no tool issue_tracker_work__search."));
}

// Each case sends one request and compares the status, the exact body and the headers. The first
// has both a forbidden Origin and a wrong token and must give 403, which shows that the origin is
// looked at first.
TEST_F(LocalGuardProxyTest, EndpointChecksInTheirOrder) {
    auto guard = startGuard();
    std::string base = m_url.substr(0, m_url.size() - 4);
    const std::string ping = R"({"jsonrpc":"2.0","id":1,"method":"ping"})";
    std::string wrongDigit = guard->token();
    // Changes one digit and keeps the length and the alphabet, so the token can be rejected only
    // by comparing its content. A '0' becomes '1' and anything else '0', so the result is sure to
    // differ.
    wrongDigit[17] = wrongDigit[17] == '0' ? '1' : '0';
    struct Case {
        const char* name;
        std::string body;
        HTTPHeaders headers;
        std::string method;
        // Left empty for the guard's own endpoint.
        std::string url;
        long status;
        std::string answer;
        // The expected Allow header; no value means that the header must be missing, which is the
        // case for all answers but the two with 405.
        std::optional<std::string> allow;
    } cases[] = {
        {"an Origin header, whatever its case and value, before the token", ping,
         {{"oRiGiN", "http://127.0.0.1"}, {"Authorization", "nope"}}, "POST", "", 403, "", std::nullopt},
        {"no token", ping, {{"Authorization", ""}}, "POST", "", 401, "", std::nullopt},
        {"scheme word in lower case", ping, {{"Authorization", "bearer " + guard->token()}}, "POST", "", 401, "", std::nullopt},
        {"one digit differs", ping, {{"Authorization", "Bearer " + wrongDigit}}, "POST", "", 401, "", std::nullopt},
        {"token with more behind it", ping, {{"Authorization", "Bearer " + guard->token() + "0"}}, "POST", "", 401, "", std::nullopt},
        {"GET", "", {}, "GET", "", 405, "", "POST"},
        {"another path", ping, {}, "POST", base + "/health", 405, "", "POST"},
        {"a longer path is the endpoint", ping, {}, "POST", base + "/mcp/extra", 200,
         R"({"id":1,"jsonrpc":"2.0","result":{}})", std::nullopt},
        {"a batch", "[" + ping + "]", {}, "POST", "", 400,
         R"({"error":{"code":-32700,"message":"Parse error"},"id":null,"jsonrpc":"2.0"})", std::nullopt},
        {"not JSON", "{", {}, "POST", "", 400,
         R"({"error":{"code":-32700,"message":"Parse error"},"id":null,"jsonrpc":"2.0"})", std::nullopt},
        {"a notification", R"({"jsonrpc":"2.0","method":"notifications/initialized"})", {}, "POST", "", 202, "", std::nullopt},
        {"the same with an id", R"({"jsonrpc":"2.0","id":"n","method":"notifications/initialized"})", {}, "POST", "", 200,
         R"({"error":{"code":-32601,"message":"Method not found: notifications/initialized"},"id":"n","jsonrpc":"2.0"})",
         std::nullopt},
        {"the discovery probe", R"({"jsonrpc":"2.0","id":0,"method":"server/discover"})", {}, "POST", "", 200,
         R"({"error":{"code":-32601,"message":"Method not found: server/discover"},"id":0,"jsonrpc":"2.0"})", std::nullopt},
        {"an id without a method", R"({"jsonrpc":"2.0","id":7})", {}, "POST", "", 200,
         R"({"error":{"code":-32600,"message":"Invalid Request"},"id":7,"jsonrpc":"2.0"})", std::nullopt},
        {"an id with a method that is no text", R"({"jsonrpc":"2.0","id":[1],"method":5})", {}, "POST", "", 200,
         R"({"error":{"code":-32600,"message":"Invalid Request"},"id":[1],"jsonrpc":"2.0"})", std::nullopt},
        {"ping with a null id", R"({"jsonrpc":"2.0","id":null,"method":"ping"})", {}, "POST", "", 200,
         R"({"id":null,"jsonrpc":"2.0","result":{}})", std::nullopt},
        {"tools/call with a name that is no text", R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":5}})",
         {}, "POST", "", 200, R"({"error":{"code":-32602,"message":"name is required"},"id":2,"jsonrpc":"2.0"})", std::nullopt},
        {"tools/call without params", R"({"jsonrpc":"2.0","id":2,"method":"tools/call"})", {}, "POST", "", 200,
         R"({"error":{"code":-32602,"message":"name is required"},"id":2,"jsonrpc":"2.0"})", std::nullopt},
    };
    // Having an id decides whether a message is a request. Without one,
    // "notifications/initialized" gets 202 and no body; with the id "n" the same method is unknown
    // and gets -32601. A null id counts as an id too, so that ping is answered.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto answer = post(*guard, c.body, c.headers, c.method, c.url);
        EXPECT_EQ(answer.status, c.status);
        // Compared as text, so the order of the keys and the missing blanks are part of what is
        // checked.
        EXPECT_EQ(answer.body, c.answer);
        EXPECT_EQ(answer.headers.find("Allow"), c.allow);
        // Holds for successes and refusals alike: a client has to open a new connection for its
        // next request.
        EXPECT_EQ(answer.headers.find("Connection"), "close");
        // An answer without a body must not claim a type for it.
        if (c.answer.empty()) {
            EXPECT_FALSE(answer.headers.find("Content-Type"));
        }
    }
    guard->stop();
}

// An accepted version is given back as it was asked for. Anything else, be it a newer version, a
// value that is no text or no params at all, gets 2025-06-18 and not an error.
TEST_F(LocalGuardProxyTest, InitializeAnswersAnAcceptedVersionElseTheDefault) {
    auto guard = startGuard();
    struct Case {
        const char* name;
        std::string params;
        std::string version;
    } cases[] = {
        {"2025-03-26", R"(,"params":{"protocolVersion":"2025-03-26"})", "2025-03-26"},
        {"2024-11-05", R"(,"params":{"protocolVersion":"2024-11-05"})", "2024-11-05"},
        {"a newer version", R"(,"params":{"protocolVersion":"2025-11-25"})", "2025-06-18"},
        {"a number", R"(,"params":{"protocolVersion":20250326})", "2025-06-18"},
        {"no params", "", "2025-06-18"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The params are put in as raw text with their leading comma, so the case without params
        // leaves the member out instead of sending it as null.
        JSON answer = rpc(*guard, R"({"jsonrpc":"2.0","id":0,"method":"initialize")" + c.params + "}");
        JSON expected = JSON::object({
            {"protocolVersion", c.version},
            {"capabilities", JSON::object({{"tools", JSON::object()}})},
            {"serverInfo", JSON::object({{"name", "tessaront-guard"}, {"version", "1"}})},
            {"instructions", "Tools of the project's connections. Every call goes through the person's guard: a held "
                             "call becomes an escalation for the person; do not try to get around it."},
        });
        // The id is 0 and has to come back as 0, so a zero must not be taken for a missing id.
        EXPECT_EQ(answer, JSON::object({{"id", 0}, {"jsonrpc", "2.0"}, {"result", expected}}));
    }
    guard->stop();
}

// Served names are built from names that people and servers choose freely, so these cases fix
// which characters survive and where the names are cut.
TEST_F(LocalGuardProxyTest, ServerAndServedNames) {
    struct Case {
        const char* name;
        std::string connection;
        std::string server;
    } cases[] = {
        {"words and brackets", "Issue Tracker (work)", "issue_tracker_work"},
        {"only symbols", "!!!", "connection"},
        {"empty", "", "connection"},
        {"cut to 24, trailing underscore gone", "abcdefghijklmnopqrstuvw xyz", "abcdefghijklmnopqrstuvw"},
        {"non-ASCII letters are separators", "Caf\xC3\xA9 M\xC3\xBCnchen", "caf_m_nchen"},
        {"capitals", "GITHUB", "github"},
    };
    // A run of other characters becomes one underscore, and one at the end is dropped: " (" gives
    // "_" and ")" gives nothing. The long name has 23 letters, then a space; cut to 24 characters
    // it ends in an underscore, which is dropped and leaves 23. A name with nothing usable becomes
    // "connection".
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LocalGuardProxy::serverName(c.connection), c.server);
    }
    EXPECT_EQ(LocalGuardProxy::servedName("issue_tracker_work", "create issue"), "issue_tracker_work__create_issue");
    // Tool names follow milder rules than server names: the hyphen stays, and so does the
    // underscore at the end. The two bytes of the last letter give one underscore.
    EXPECT_EQ(LocalGuardProxy::servedName("s", "a.b-c_d\xC3\xA9"), "s__a_b-c_d_");
    // The whole name is at most 64 characters long: "s__" takes three, which leaves 61 for the
    // tool.
    EXPECT_EQ(LocalGuardProxy::servedName("s", std::string(100, 'x')), "s__" + std::string(61, 'x'));
}

TEST_F(LocalGuardProxyTest, ServedToolsAndTheirListing) {
    // "Tracker" and "tracker!" both reduce to "tracker", so the second one is numbered. "Broken"
    // has no tools in the map below and fails to open.
    std::vector<JobConnector> job{connector("a", "Tracker"), connector("b", "tracker!"), connector("c", "Broken")};
    // In the first list "x.y" and "x_y" turn into the same served name, and so do the two long
    // names once they are cut.
    std::map<std::string, std::vector<ToolDescriptor>> listed{
        {"a", {tool("x.y"), tool("x_y"), tool(std::string(70, 'l')), tool(std::string(71, 'l')), tool("plain", std::nullopt)}},
        {"b", {tool("x.y", "Other.", true)}},
    };
    auto guard = LocalGuardProxy::make(job, {}, nullptr, fakeOpener(m_log, listed));
    guard->start();
    std::vector<std::string> names;
    for (const auto& entry : guard->listTools())
        names.push_back(*entry.find("name")->stringValue());
    // Of two tools with the same served name the first stays and the later one is left out.
    // "tracker__" has 9 characters, so 55 of the 70 or 71 letters fit into 64. The second
    // connection's "x.y" survives because its prefix is "tracker_2".
    std::vector<std::string> expected{"tracker__x_y", "tracker__" + std::string(55, 'l'), "tracker__plain",
                                      "tracker_2__x_y"};
    EXPECT_EQ(names, expected);
    JSON::Array tools = guard->listTools();
    // The description begins with the connection's own name, so the agent can tell similar tools
    // apart. A tool without annotations has no such member in its entry.
    EXPECT_EQ(tools[0], JSON::object({{"name", "tracker__x_y"}, {"description", "Tracker: Does it."},
                                      {"inputSchema", JSON::object({{"type", "object"}})}}));
    // A tool without a description is described by its own name.
    EXPECT_EQ(*tools[2].find("description")->stringValue(), "Tracker: plain");
    EXPECT_EQ(tools[3].member("annotations"), JSON::object({{"readOnlyHint", true}}));
    auto summary = guard->stop();
    EXPECT_EQ(summary.unavailable,
              std::vector<std::string>{"Broken: This computer has not allowed the command of this connection."});
}

TEST_F(LocalGuardProxyTest, BlockedToolIsNotListedButItsCallIsRefused) {
    auto guard = startGuard();
    std::vector<std::string> names;
    for (const auto& entry : guard->listTools())
        names.push_back(*entry.find("name")->stringValue());
    // Listed in the upstream's order, with "purge" left out. The unconfirmed "create issue" is
    // listed, since its calls can be held for approval.
    EXPECT_EQ(names, (std::vector<std::string>{"issue_tracker_work__search", "issue_tracker_work__create_issue",
                                                "issue_tracker_work__delete_issue", "issue_tracker_work__fails"}));
    // The guard still knows the blocked tool by its served name, so the agent learns that a person
    // blocked it and does not take it for a typing error.
    JSON refused = guard->call("issue_tracker_work__purge", std::nullopt);
    EXPECT_TRUE(isError(refused));
    EXPECT_EQ(resultText(refused), "Refused: the person blocked this tool. Do not look for another way to do it.");
    JSON missing = guard->call("issue_tracker_work__nothing", std::nullopt);
    EXPECT_EQ(missing, errorToolResult("There is no tool issue_tracker_work__nothing."));
    // Neither the blocked call nor the one with the unknown name was forwarded.
    EXPECT_EQ(m_log->size(), 0u);
    EXPECT_EQ(guard->stop().refusals, 1) << "a name that is not served is no refusal";
}

// An upstream gets an object in all cases. Absent arguments, a list and a text each become an
// empty object, and the call is still made.
TEST_F(LocalGuardProxyTest, AllowedCallsAreForwardedWithTheirArgumentsAsAnObject) {
    auto guard = startGuard();
    struct Case {
        const char* name;
        std::optional<JSON> arguments;
        JSON forwarded;
    } cases[] = {
        {"an object", JSON::object({{"q", "bug"}}), JSON::object({{"q", "bug"}})},
        {"absent", std::nullopt, JSON::object()},
        {"a list", JSON::array({1}), JSON::object()},
        {"a text", JSON("q"), JSON::object()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        JSON result = guard->call("issue_tracker_work__search", c.arguments);
        EXPECT_EQ(resultText(result), "ok search");
        EXPECT_FALSE(result.find("isError"));
        // Taken after the call has returned and released at the end of the round. If it were held
        // during the next call, the fake upstream would wait for the same mutex forever.
        std::lock_guard lock(m_log->mutex);
        EXPECT_EQ(m_log->calls.back(), std::make_pair(std::string("c1/search"), c.forwarded));
    }
    // Through the endpoint, the upstream's result comes back unchanged as the JSON-RPC result.
    JSON answer = rpc(*guard, R"({"jsonrpc":"2.0","id":"x","method":"tools/call","params":{"name":"issue_tracker_work__search","arguments":{"q":1}}})");
    // The result has no isError, because the guard adds nothing to what the upstream returned.
    EXPECT_EQ(answer.text(), R"({"id":"x","jsonrpc":"2.0","result":{"content":[{"text":"ok search","type":"text"}]}})");
    auto summary = guard->stop();
    EXPECT_EQ(summary.refusals, 0);
    // Billing never opened, so there was nothing to close for it.
    EXPECT_EQ(m_log->closed, std::vector<std::string>{"c1"});
    EXPECT_EQ(summary.unavailable,
              std::vector<std::string>{"Billing: This computer has not allowed the command of this connection."});
}

// Follows held calls from the answer the agent gets, through the summary, to the draft that asks
// the person.
TEST_F(LocalGuardProxyTest, HeldCallsAndTheirDrafts) {
    auto guard = startGuard();
    JSON held = guard->call("issue_tracker_work__create_issue", JSON::object({{"title", "Bug"}, {"body", "x"}}));
    EXPECT_TRUE(isError(held));
    EXPECT_EQ(resultText(held),
              "Held for the person's approval: the tool is new and the person has not confirmed it yet. The runner opens "
              "an escalation with this exact call; once the person approves it, your next run may make it once with the "
              "same arguments. Do not retry it in this run and do not look for another way to do it; go on with the "
              "rest of the work.");
    // The same call again adds no second record; a risky name is held with its category.
    guard->call("issue_tracker_work__create_issue", JSON::object({{"body", "x"}, {"title", "Bug"}}));
    JSON risky = guard->call("issue_tracker_work__delete_issue", JSON::object({{"id", 7}}));
    // Only the beginning is compared, since what differs from the text above is the reason. This
    // tool is confirmed and its group allows it, and it is held all the same because its name
    // suggests a deletion.
    EXPECT_TRUE(resultText(risky).starts_with("Held for the person's approval: the call looks like a deletion. The runner opens an escalation "));
    EXPECT_EQ(m_log->size(), 0u);

    auto summary = guard->stop();
    // Refusals count calls, held ones included, while the list counts different calls. The two
    // "create issue" calls have the same arguments in another order, which gives 3 refusals but 2
    // records.
    EXPECT_EQ(summary.refusals, 3);
    ASSERT_EQ(summary.held.size(), 2u);
    // The record keeps the upstream's name with its space, which is also what an approval has to
    // name.
    EXPECT_EQ(summary.held[0].tool, "create issue");
    // The decision carries needsApproval although the connection's group allows calls: a tool
    // nobody confirmed does not get the group's mode.
    EXPECT_EQ(summary.held[0].decision,
              (CallDecision{CallDecision::Kind::escalate, ToolMode::needsApproval, "unconfirmed", std::nullopt}));
    // Here the group's mode is kept as alwaysAllow, and the risk alone makes it an escalation,
    // with its category as the last value.
    EXPECT_EQ(summary.held[1].decision,
              (CallDecision{CallDecision::Kind::escalate, ToolMode::alwaysAllow, "risk", std::string("deletion")}));
    EXPECT_EQ(guard->stop(), summary) << "a second stop hands out the same summary";

    JSON draft = summary.held[0].escalation("developer");
    // The canonical form sorts the keys, so "body" comes before "title" although the call gave
    // them the other way round. The hash is taken over this text, which makes it independent of
    // the order.
    std::string canonical = R"({"body":"x","title":"Bug"})";
    // The toolCall part carries the connection id, the tool and the hash, the three values an
    // approval consists of, so the person's answer can be turned into one for a later run.
    EXPECT_EQ(draft, JSON::object({
        {"verdict", "The developer role wants to call create issue in Issue Tracker (work)"},
        {"whatWasDone", "The guard held the call: the tool is new and the person has not confirmed it yet. Arguments: " + canonical},
        {"question", "Allow create issue in Issue Tracker (work) once, with these arguments?"},
        {"options", JSON::array({
            JSON::object({{"label", "Allow once"}, {"consequences", "The role makes exactly this call in its next run."}, {"reversible", false}}),
            JSON::object({{"label", "Do not allow"}, {"consequences", "The call is not made; the role goes on without it."}, {"reversible", true}}),
        })},
        {"ifNoAnswer", "The call is not made."},
        {"urgent", false},
        {"toolCall", JSON::object({{"connectorId", "c1"}, {"connectorName", "Issue Tracker (work)"}, {"tool", "create issue"},
                                   {"arguments", canonical}, {"argumentsHash", sha256Hex(canonical)}})},
    }));
}

// Builds the record by hand, with no guard involved, because the cutting takes place when the
// draft is written.
TEST_F(LocalGuardProxyTest, DraftTextsAreCut) {
    JobConnector c = connector("c9", std::string(150, 'n'));
    std::string big(2500, 'x');
    GuardProxy::Held held{c, "t", JSON::object({{"a", big}}),
                          {CallDecision::Kind::escalate, ToolMode::needsApproval, "changed", std::nullopt}};
    JSON draft = held.escalation("pm");
    std::string canonical = R"({"a":")" + big + R"("})";
    // The canonical text has 6 + 2500 + 2 = 2508 characters. It is cut to 1999 and gets an
    // ellipsis, which makes 2000 in all.
    std::string shown = canonical.substr(0, 1999) + "\u2026";
    // The shortened arguments follow a sentence, so the whole is too long again and is cut a
    // second time, to 2000. The ellipsis is lost in that cut.
    EXPECT_EQ(*draft.find("whatWasDone")->stringValue(),
              TextUnits::prefix("The guard held the call: the tool changed what it says it does since the person "
                                "confirmed it. Arguments: " + shown, 2000));
    // The verdict keeps all 150 letters of the name, while connectorName below is cut to 100
    // without an ellipsis.
    EXPECT_EQ(*draft.find("verdict")->stringValue(), "The pm role wants to call t in " + std::string(150, 'n'));
    const JSON& toolCall = *draft.find("toolCall");
    EXPECT_EQ(toolCall.member("connectorName"), JSON(std::string(100, 'n')));
    EXPECT_EQ(toolCall.member("arguments"), JSON(shown));
    // The hash covers the full arguments and not the shown text. An approval therefore does not
    // fit another call that differs only in the part that was cut away.
    EXPECT_EQ(toolCall.member("argumentsHash"), JSON(sha256Hex(canonical)));
}

// The seven calls differ in their arguments, so none of them is dropped as a repetition. The first
// five are kept, with n from 0 to 4; the last two are refused and counted but leave no record.
TEST_F(LocalGuardProxyTest, AtMostFiveHeldCallsAreKept) {
    auto guard = startGuard();
    for (int i = 0; i < 7; ++i)
        EXPECT_TRUE(isError(guard->call("issue_tracker_work__create_issue", JSON::object({{"n", i}}))));
    auto summary = guard->stop();
    EXPECT_EQ(summary.refusals, 7);
    ASSERT_EQ(summary.held.size(), 5u);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(summary.held[i].arguments, JSON::object({{"n", i}}));
}

TEST_F(LocalGuardProxyTest, ApprovedCallPassesOnceAndOnlyWithTheSameArguments) {
    JSON arguments = JSON::object({{"title", "Bug"}, {"labels", JSON::array({"a"})}});
    std::string hash = GuardRules::argumentsHash(arguments);
    // The same approval is given twice to show that it still allows one call. The one for "purge"
    // is there to show that an approval does not lift a block.
    auto guard = startGuard({{"c1", "create issue", hash}, {"c1", "create issue", hash}, {"c1", "purge", GuardRules::argumentsHash(JSON::object())}});
    // Other arguments are held and must not use up the approval, which the next call still needs.
    EXPECT_TRUE(isError(guard->call("issue_tracker_work__create_issue", JSON::object({{"title", "Other"}}))));
    // The keys come in another order than in the approved arguments. The hash is the same, so the
    // call passes.
    JSON first = guard->call("issue_tracker_work__create_issue", *parseJSON(R"({"labels":["a"],"title":"Bug"})"));
    EXPECT_EQ(resultText(first), "ok create issue");
    JSON second = guard->call("issue_tracker_work__create_issue", arguments);
    EXPECT_TRUE(isError(second)) << "duplicate approvals collapse into one";
    EXPECT_TRUE(resultText(second).starts_with("Held for the person's approval: "));
    JSON blocked = guard->call("issue_tracker_work__purge", std::nullopt);
    EXPECT_EQ(resultText(blocked), "Refused: the person blocked this tool. Do not look for another way to do it.");
    auto summary = guard->stop();
    // Held are the call titled "Other" and the repeated one. The blocked call adds a third refusal
    // but no record, because there is nothing to ask the person.
    EXPECT_EQ(summary.held.size(), 2u);
    EXPECT_EQ(summary.refusals, 3);
    EXPECT_EQ(m_log->size(), 1u);
}

TEST_F(LocalGuardProxyTest, FailedUpstreamCallIsAnErrorResultAndStillCounts) {
    test::TemporaryFolder folder;
    auto usage = std::make_shared<FileUsageCounter>(folder.path() / "usage.json", [] { return std::chrono::system_clock::now(); });
    auto guard = startGuard({}, usage);
    JSON failed = guard->call("issue_tracker_work__fails", std::nullopt);
    // The upstream's exception does not leave call(); its text follows a fixed beginning in an
    // ordinary error result.
    EXPECT_EQ(failed, errorToolResult("The call failed: Bad request"));
    // The call was let through and made, so it counts towards the day's use although it failed.
    EXPECT_EQ(usage->count("c1", "fails"), 1);
    // A refusal is a decision of the guard, and the guard had allowed this call.
    EXPECT_EQ(guard->stop().refusals, 0);
}

TEST_F(LocalGuardProxyTest, DailyLimit) {
    test::TemporaryFolder folder;
    auto usage = std::make_shared<FileUsageCounter>(folder.path() / "usage.json", [] { return std::chrono::system_clock::now(); });
    std::vector<JobConnector> job = connectors();
    // The positions follow the order of the policies in connectors(): 0 is "search" and 1 is
    // "delete_issue". Changing that order would put the limits on other tools.
    job[0].tools[0].dailyLimit = 3;
    job[0].tools[1].dailyLimit = 0;
    JSON approvedArguments = JSON::object({{"id", 1}});
    // "delete_issue" gets an approval so that its risk no longer holds the call and the limit of 0
    // is what decides.
    auto guard = startGuard({{"c1", "delete_issue", GuardRules::argumentsHash(approvedArguments)}}, usage, job);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(resultText(guard->call("issue_tracker_work__search", std::nullopt)), "ok search");
    JSON fourth = guard->call("issue_tracker_work__search", std::nullopt);
    EXPECT_EQ(fourth, errorToolResult("Refused: the tool's daily limit is used up. Try again tomorrow."));
    // The refused fourth call is not counted, so the counter stays at the limit.
    EXPECT_EQ(usage->count("c1", "search"), 3);
    JSON approvedButZero = guard->call("issue_tracker_work__delete_issue", approvedArguments);
    // A limit of 0 means no calls at all, not a missing limit, and an approval does not get past
    // it.
    EXPECT_EQ(resultText(approvedButZero), "Refused: the tool's daily limit is used up. Try again tomorrow.");
    EXPECT_EQ(guard->stop().refusals, 2);

    // Without a counter the limit is never reached.
    auto unlimited = startGuard({}, nullptr, job);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(resultText(unlimited->call("issue_tracker_work__search", std::nullopt)), "ok search");
    unlimited->stop();
}

// Each guard can put its own calls in order but not those of the other guard. This test therefore
// asks that no count is lost, not that the limit is met exactly.
TEST_F(LocalGuardProxyTest, TwoGuardsShareOneCounterAndConcurrentCallsLoseNoCount) {
    test::TemporaryFolder folder;
    auto usage = std::make_shared<FileUsageCounter>(folder.path() / "usage.json", [] { return std::chrono::system_clock::now(); });
    std::vector<JobConnector> job = connectors();
    constexpr int limit = 40;
    job[0].tools[0].dailyLimit = limit;
    auto first = startGuard({}, usage, job);
    // Saved here because starting the second guard overwrites m_url.
    std::string firstURL = m_url;
    auto second = startGuard({}, usage, job);
    std::string secondURL = m_url;

    // 8 clients with 8 calls each make 64 calls, well above the limit of 40, so both allowed and
    // refused calls must occur.
    constexpr int clients = 8;
    constexpr int each = 8;
    std::atomic<int> allowed{0}, refused{0}, other{0};
    {
        // The threads join when this vector goes out of scope, so the block has to end before the
        // numbers are compared.
        std::vector<std::jthread> threads;
        for (int t = 0; t < clients; ++t)
            threads.emplace_back([&, t] {
                // Odd clients use the first guard and even ones the second. The address below
                // follows the same rule, as a token is good only for its own guard.
                const auto& guard = t % 2 ? *first : *second;
                for (int i = 0; i < each; ++i) {
                    JSON answer = parseJSON(post(guard, R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"issue_tracker_work__search"}})",
                                                 {}, "POST", t % 2 ? firstURL : secondURL).body).value_or(JSON());
                    // A failed or unreadable answer becomes "<no content>" and is counted under
                    // other, which must stay at 0.
                    std::string text = resultText(answer.member("result").value_or(JSON()));
                    if (text == "ok search")
                        ++allowed;
                    else if (text == "Refused: the tool's daily limit is used up. Try again tomorrow.")
                        ++refused;
                    else
                        ++other;
                }
            });
    }
    EXPECT_EQ(other.load(), 0);
    EXPECT_EQ(allowed + refused, clients * each);
    // Every allowed call was counted; concurrent guards may let a few through while others are
    // being counted, but never lose a count.
    EXPECT_EQ(usage->count("c1", "search"), allowed.load());
    // With both guards checking at once, a few more than 40 may pass. Fewer than 40 would mean
    // that a call was refused too early.
    EXPECT_GE(allowed.load(), limit);
    // Ties the three views together: what the clients saw as allowed is what the counter holds and
    // what the upstreams received.
    EXPECT_EQ(m_log->size(), static_cast<std::size_t>(allowed.load()));
    EXPECT_EQ(first->stop().refusals + second->stop().refusals, refused.load());
    // Once the limit is used up, the next call of either guard is refused.
    EXPECT_TRUE(isError(first->call("issue_tracker_work__search", std::nullopt)));
}

// Within one guard, checking the limit and counting the call must act as one step. If they did
// not, two threads could both see 9 used and both go ahead.
TEST_F(LocalGuardProxyTest, ConcurrentCallsOfOneGuardKeepTheLimitExactly) {
    test::TemporaryFolder folder;
    auto usage = std::make_shared<FileUsageCounter>(folder.path() / "usage.json", [] { return std::chrono::system_clock::now(); });
    std::vector<JobConnector> job = connectors();
    job[0].tools[0].dailyLimit = 10;
    auto guard = startGuard({}, usage, job);
    std::atomic<int> allowed{0};
    {
        // Six threads with five calls each make 30 calls. The threads are joined at the end of the
        // block, before the results are read.
        std::vector<std::jthread> threads;
        for (int t = 0; t < 6; ++t)
            threads.emplace_back([&] {
                for (int i = 0; i < 5; ++i)
                    if (resultText(guard->call("issue_tracker_work__search", std::nullopt)) == "ok search")
                        ++allowed;
            });
    }
    EXPECT_EQ(allowed.load(), 10);
    EXPECT_EQ(usage->count("c1", "search"), 10);
    // 30 calls less the 10 allowed ones leave 20, and each of them has to be counted once even
    // when refused at the same moment as another.
    EXPECT_EQ(guard->stop().refusals, 20);
}

// A request still arriving when the guard stopped used to hold the stop until the request time
// ran out, and the job's end with it; dropping the guard waited the same way. Both now end every
// connection at once: by then the agent that made the request has ended.
TEST_F(LocalGuardProxyTest, StopAndDroppingTheGuardEndHalfSentRequestsAtOnce) {
    // Both times are far above the 2 s allowed below, so a stop that waited for them would fail
    // the test.
    LocalHTTPLimits patient;
    patient.bodyTime = 60s;
    patient.requestTime = 60s;
    const std::string ping = R"({"jsonrpc":"2.0","id":1,"method":"ping"})";
    for (bool dropped : {false, true}) {
        SCOPED_TRACE(dropped ? "the guard dropped" : "the guard stopped");
        auto guard = LocalGuardProxy::make(connectors(), {}, nullptr, fakeOpener(m_log, tools()), patient);
        // The prefix has 17 characters. What is left is like "4711/mcp", and stoi stops reading at
        // the slash.
        int port = std::stoi(guard->start().substr(std::string("http://127.0.0.1:").size()));
        std::string request = "POST /mcp HTTP/1.1\r\nAuthorization: Bearer " + guard->token() +
                              "\r\nContent-Length: " + std::to_string(ping.size()) + "\r\n\r\n" + ping;
        test::LoopbackPeer early(port);
        // The head is sent in full, but the last 10 bytes of the body are held back. The server
        // therefore knows from Content-Length that more is to come and keeps waiting.
        early.send(request.substr(0, request.size() - 10));
        {
            // Connections are accepted in order: once a later one is answered, the early one is in.
            test::LoopbackPeer probe(port);
            probe.send(request);
            ASSERT_TRUE(probe.readAll().starts_with("HTTP/1.1 200 OK"));
        }
        auto stopping = std::chrono::steady_clock::now();
        // The test holds the one shared pointer it was given, so reset() is meant to destroy the
        // guard without a stop() before it; the destructor has to end the connections itself.
        if (dropped)
            guard.reset();
        else
            guard->stop();
        // Covers both rounds, the explicit stop and the destruction.
        EXPECT_LT(std::chrono::steady_clock::now() - stopping, 2s);
        EXPECT_TRUE(early.closedSilently(5s));
    }
}

// Local peers that send a request head, then its body a byte a second, and connect again when
// dropped, used to hold every serving slot for the 30 s request time: with 40 of them a correct
// call waited 26 to 28 s, with 120 it could not connect for minutes. Their token is now looked at
// once the head is in, so they are refused before any of their body is read.
TEST_F(LocalGuardProxyTest, SlowBodiesDoNotKeepACorrectCallWaiting) {
    const std::string ping = R"({"jsonrpc":"2.0","id":1,"method":"ping"})";
    // The larger number shows that the waiting time does not grow with the number of slow peers.
    // Each round has a guard of its own.
    for (std::size_t count : {40u, 120u}) {
        SCOPED_TRACE(std::to_string(count) + " slow peers");
        auto guard = startGuard();
        int port = std::stoi(m_url.substr(std::string("http://127.0.0.1:").size()));
        // These heads carry no token and announce 500000 bytes, then the body arrives bit by bit.
        // Reading it before checking the token would keep a connection busy for a very long time.
        test::SlowPeers peers(port, count,
                              {"POST /mcp HTTP/1.1\r\nContent-Length: 500000\r\n\r\n{", "x"});
        // Measuring starts once all of them are connected; otherwise the first correct calls would
        // meet an idle server and say little.
        peers.waitAllConnected(5s);
        auto longest = std::chrono::steady_clock::duration::zero();
        auto until = std::chrono::steady_clock::now() + 3s;
        int calls = 0;
        while (std::chrono::steady_clock::now() < until) {
            auto started = std::chrono::steady_clock::now();
            // Each call opens a new connection, so the time measured includes getting accepted
            // among the slow peers.
            test::LoopbackPeer call(port);
            call.send("POST /mcp HTTP/1.1\r\nAuthorization: Bearer " + guard->token() +
                      "\r\nContent-Length: " + std::to_string(ping.size()) + "\r\n\r\n" + ping);
            // The patience is far longer than the limit checked at the end, so a slow answer is
            // measured and reported and does not just look like a missing one.
            auto answer = call.readAll(200s);
            // The longest call counts, because an average would hide a single call that got stuck.
            longest = std::max(longest, std::chrono::steady_clock::now() - started);
            ++calls;
            ASSERT_TRUE(answer.ends_with(R"({"id":1,"jsonrpc":"2.0","result":{}})")) << answer;
        }
        auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(longest).count();
        // Stores the number in the test report under a name with the peer count, so the two rounds
        // do not overwrite each other.
        RecordProperty("longest_correct_call_ms_with_" + std::to_string(count) + "_slow_peers", std::to_string(ms));
        std::cout << count << " slow peers: longest of " << calls << " correct calls " << ms << " ms, "
                  << peers.drops() << " peer connections dropped\n";
        EXPECT_LT(longest, 2s);
        guard->stop();
    }
}


// Stopping used to wait for the calls still under way (up to the call limit) before it closed
// the upstreams. Now every call is told to stop and the upstreams close at once.
TEST(LocalGuardProxyStopTest, AStopDuringACallEndsTheCallAndReturnsAtOnce) {
    // Read-only, and confirmed further down, so the guard forwards the call at once.
    const ToolDescriptor slowTool = tool("slow", "Takes five seconds.", true);
    // What the upstream's functions saw, shared with the test through a shared pointer and read
    // and changed under the mutex. The pointer keeps it alive for a call that ends after stop()
    // has returned.
    struct Seen {
        std::mutex mutex;
        // The _any variant is needed because std::condition_variable has no wait that takes a stop
        // token.
        std::condition_variable_any changed;
        bool inside = false;
        bool endedByStop = false;
        bool ended = false;
        bool closed = false;
    };
    auto seen = std::make_shared<Seen>();
    UpstreamOpener open = [seen, slowTool](const JobConnector&) {
        Upstream upstream;
        upstream.tools = {slowTool};
        upstream.call = [seen](const ToolDescriptor&, const JSON&, std::stop_token stop) {
            std::unique_lock lock(seen->mutex);
            seen->inside = true;
            seen->changed.notify_all();
            // The predicate is never true, so a notification cannot end this wait; it ends by the
            // stop request or after five seconds. The mutex is released while waiting, which lets
            // the test and close() take it in the meantime.
            seen->changed.wait_until(lock, stop, std::chrono::steady_clock::now() + 5s, [] { return false; });
            // Tells the two endings apart: after the full five seconds without a stop this is
            // false.
            seen->endedByStop = stop.stop_requested();
            seen->ended = true;
            seen->changed.notify_all();
            return JSON::object({{"content", JSON::array()}});
        };
        upstream.close = [seen] {
            // Can be reached while the call is still waiting, because that wait does not hold the
            // lock.
            std::lock_guard lock(seen->mutex);
            seen->closed = true;
        };
        return upstream;
    };
    JobConnector slow = connector("c1", "Slow", {confirmedPolicy(slowTool)}, ToolMode::alwaysAllow);
    auto guard = LocalGuardProxy::make({slow}, {}, nullptr, open);
    std::string url = guard->start();
    auto answer = std::async(std::launch::async, [&] {
        HTTPRequest request;
        request.method = "POST";
        request.url = url;
        request.headers.set("Authorization", "Bearer " + guard->token());
        request.headers.set("Content-Type", "application/json");
        // The first "slow" comes from the connection's name and the second from the tool's.
        request.body = R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"slow__slow"}})";
        return HTTPClient().send(request);
    });
    {
        std::unique_lock lock(seen->mutex);
        // Stopping makes sense only once the call has reached the upstream. The predicate also
        // covers a call that got there before this wait began.
        ASSERT_TRUE(seen->changed.wait_for(lock, 20s, [&] { return seen->inside; }));
    }
    auto stopping = std::chrono::steady_clock::now();
    guard->stop();
    {
        std::unique_lock lock(seen->mutex);
        // Stopping closes the upstreams on its way; the call ends on its own, told by its stop.
        EXPECT_TRUE(seen->closed);
        // stop() may return before the call has finished, so its end is waited for separately, and
        // endedByStop is read after that.
        ASSERT_TRUE(seen->changed.wait_for(lock, 20s, [&] { return seen->ended; }));
        EXPECT_TRUE(seen->endedByStop);
    }
    // Four seconds lie below the five the call would take by itself, so the time also shows that
    // the stop ended it.
    EXPECT_LT(std::chrono::steady_clock::now() - stopping, 4s) << "the stop waited for the five-second call";
    ASSERT_EQ(answer.wait_for(20s), std::future_status::ready);
    // The client still gets a complete HTTP answer to its call, although the guard was stopped in
    // the middle of it.
    EXPECT_EQ(answer.get().status, 200);
}
}
}
