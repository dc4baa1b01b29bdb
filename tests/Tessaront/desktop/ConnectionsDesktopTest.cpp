// What only this computer does for a connection, in the real tessaront executable on an X server,
// driven through AT-SPI against the account service emulator and the loopback fake cloud, with the
// runner running inside the application once this computer is connected: a local MCP server
// started by a command shows that command escaped, "Allow command" stores the allowance in the
// keyring and the runner's next reading lists the server's tools; a key pasted for an MCP address
// is stored bound to that address's origin and the runner sends it there; the browser sign-in to
// an OAuth-protected MCP server, through a stand-in for the desktop's URL opener, turns the card to
// signed in and the runner lists the tools with the token.
#include "tests/support/DesktopSession.h"

#include "TessarontKit/connections/RunnerCard.h"
#include "TessarontRunner/connectors/ConnectorSecrets.h"
#include "contracts/RecordCoding.h"
#include "tests/TessarontKit/account/AccountPeers.h"
#include "tests/support/FakeCloud.h"
#include "tests/support/FakeConnectionsCloud.h"
#include "tests/support/FakeProjectCloud.h"
#include "tests/support/LoopbackHTTPServer.h"
#include "tests/support/PinnedNode.h"
#include "tests/support/ProjectPageSamples.h"
#include "tests/support/Requirements.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <set>

namespace tessaront {
namespace {

using namespace std::chrono_literals;
using test::FakeCloud;

const std::filesystem::path standIns = std::filesystem::path(TESSARONT_SOURCE_DIR) / "tests/e2e/standin";
const std::filesystem::path oauthServer = std::filesystem::path(TESSARONT_SOURCE_DIR) / "tests/support/mcp/oauth-server.mjs";
const std::filesystem::path everythingServer =
    std::filesystem::path(TESSARONT_TEST_PEERS_DIR) / "@modelcontextprotocol/server-everything/dist/index.js";

void writeText(const std::filesystem::path& file, const std::string& text)
{
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

Connector mcpConnector(std::string id, std::string name, std::string source)
{
    Connector made;
    made.id = std::move(id);
    made.name = std::move(name);
    made.kind = ConnectorKind::mcp;
    made.source = std::move(source);
    made.status = ConnectorStatus::pending;
    made.groups = {ToolMode::alwaysAllow, ToolMode::needsApproval};
    return made;
}

// A streamable-HTTP MCP server on loopback that lists its one tool only to a caller bearing key,
// and refuses everyone else with 401 (no sign-in offered). Every request is kept, headers too.
class KeyedMCPServer {
public:
    explicit KeyedMCPServer(std::string key)
        : m_key(std::move(key)), m_server([this](const test::ServerRequest& request) { return answer(request); })
    {
    }
    std::string address() const { return m_server.url() + "/mcp"; }
    std::string origin() const { return m_server.url(); }
    std::vector<test::ServerRequest> requests() const { return m_server.requests(); }

private:
    test::ServerResponse answer(const test::ServerRequest& request) const
    {
        if (request.path != "/mcp")
            return test::ServerResponse::json(404, R"({"error":"not_found"})");
        if (request.header("Authorization") != "Bearer " + m_key)
            return test::ServerResponse::json(401, R"({"error":"unauthorized"})");
        if (request.method != "POST")
            return test::ServerResponse::json(405, "{}");
        auto call = nlohmann::json::parse(request.body, nullptr, false);
        if (!call.is_object() || !call.contains("id")) {
            test::ServerResponse accepted;
            accepted.status = 202;
            return accepted;
        }
        nlohmann::json result;
        auto method = call.value("method", "");
        if (method == "initialize") {
            result = {{"protocolVersion", call["params"].value("protocolVersion", "2025-06-18")},
                      {"capabilities", {{"tools", nlohmann::json::object()}}},
                      {"serverInfo", {{"name", "keyed-test-server"}, {"version", "1.0.0"}}}};
        } else if (method == "tools/list") {
            auto tool = nlohmann::json::object({{"name", "find_invoice"},
                                                {"description", "Finds an invoice by its number."},
                                                {"inputSchema", {{"type", "object"}}}});
            result = nlohmann::json::object({{"tools", nlohmann::json::array({tool})}});
        } else {
            return test::ServerResponse::json(
                200, nlohmann::json{{"jsonrpc", "2.0"}, {"id", call["id"]},
                                    {"error", {{"code", -32601}, {"message", "no such method"}}}}
                         .dump());
        }
        return test::ServerResponse::json(200,
                                          nlohmann::json{{"jsonrpc", "2.0"}, {"id", call["id"]}, {"result", result}}.dump());
    }

    std::string m_key;
    test::LoopbackHTTPServer m_server;
};

class ConnectionsDesktopTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (auto missing = test::missingSessionTool())
            return test::missingRequirement(*missing);
        if (::access("/usr/bin/secret-tool", X_OK) != 0)
            return test::missingRequirement("/usr/bin/secret-tool is missing");
        if (!std::filesystem::exists(everythingServer))
            return test::missingRequirement("the test peers are not installed (scripts/setup.sh)");
        ASSERT_EQ(m_emulator.rest("signUp", {{"email", m_email}, {"password", m_password}, {"returnSecureToken", true}})
                      .status,
                  200);
        m_cloud.setUserTokenCheck(
            [this](const std::string& token) { return m_emulator.rest("lookup", {{"idToken", token}}).status == 200; });
    }

    // The project "Acme App" with these connections, each waiting for this computer's runner.
    void offer(const std::vector<Connector>& connectors)
    {
        auto project = test::teamProject();
        project.connectors = connectors;
        m_cloud.setProjects({project});
        std::vector<PendingConnector> pending;
        for (const auto& connector : connectors)
            pending.push_back({project.id, connector.id, connector.kind, connector.source});
        m_cloud.setPendingConnectors(pending);
    }

    // Starts the application, signs in, connects this computer (so the runner runs inside the
    // application) and opens the project's Connections tab on the connection named.
    void openConnection(const std::string& name)
    {
        auto copy = test::installPrivateCopy(m_root.path(), m_cloud.url(), m_emulator.projectId(), m_emulator.hostPort());
        auto home = m_root.path() / "home";
        // The connect screen looks for an agent tool on the login shell's PATH.
        std::filesystem::create_directories(home / "tools");
        for (const char* tool : {"claude", "codex"})
            std::filesystem::copy_file(standIns / tool, home / "tools" / tool);
        writeText(home / ".profile", "PATH=\"$HOME/tools:$PATH\"\nexport PATH\n");
        std::filesystem::create_directories(m_root.path() / "tmp");
        std::filesystem::create_directories(m_root.path() / "record");
        // The desktop's URL opener: a browser with a signed-in user who consents, which follows
        // the authorisation page to its redirect and writes down each address it was given.
        auto browser = m_root.path() / "browser";
        for (const char* name : {"xdg-open", "browser"}) {
            writeText(browser / name, "#!/usr/bin/python3\n"
                                      "import sys, urllib.request\n"
                                      "open(sys.argv[0] + '.opened', 'a').write(sys.argv[1] + '\\n')\n"
                                      "urllib.request.urlopen(sys.argv[1], timeout=30).read()\n");
            std::filesystem::permissions(browser / name, std::filesystem::perms::owner_all);
        }

        m_session = std::make_unique<test::DesktopSession>(m_root.path() / "session");
        Environment environment = test::applicationEnvironment(*m_session, m_root.path());
        // The login shell's profile puts the stand-in agent tools on PATH.
        environment["SHELL"] = "/bin/bash";
        environment["PATH"] = browser.string() + ":/usr/bin:/bin";
        environment["BROWSER"] = (browser / "browser").string();
        environment["DEFAULT_BROWSER"] = (browser / "browser").string();
        environment["TESSARONT_E2E_RECORD"] = (m_root.path() / "record").string();
        m_app = std::make_unique<test::SessionProgram>(copy, std::vector<std::string>{}, environment, m_root.path());
        m_driver = std::make_unique<test::AccessibilityDriver>(*m_session, m_root.path());

        m_driver->attach(m_app->pid());
        m_driver->setText("text", "Email", m_email);
        m_driver->setText("password text", "Password", m_password);
        m_driver->press("push button", "Sign in");
        m_driver->waitName("Installed and signed in", 60);
        m_driver->press("push button", "Connect this computer", 60);
        if (!m_cloud.waitUntil([](const auto& state) { return !state.computers.empty() && !state.heartbeats.empty(); },
                               60s))
            throw std::runtime_error("this computer was never connected");
        auto projectsRow = m_driver->findStarting("radio button", "Projects", 60);
        m_driver->press("radio button", projectsRow);
        m_driver->press("push button", "Acme App", 30);
        m_driver->press(m_driver->controlRole("Connections"), "Connections");
        m_driver->press(m_driver->controlRole(name, 30), name);
    }

    std::string report()
    {
        if (!m_driver)
            return {};
        return "\nshowing:\n" + m_driver->shown() + "\napplication:\n" + m_app->errorText() + "\n" + m_session->report();
    }

    // The runner's last report on a connection of "Acme App", waiting until one satisfies done.
    std::optional<ConnectorDiscovery> waitForDiscovery(const std::string& connectorId,
                                                       const std::function<bool(const ConnectorDiscovery&)>& done,
                                                       std::chrono::seconds limit)
    {
        std::optional<ConnectorDiscovery> last;
        auto key = "p1/" + connectorId;
        bool seen = m_cloud.waitUntil(
            [&](const auto& state) {
                for (auto it = state.discoveries.rbegin(); it != state.discoveries.rend(); ++it)
                    if (it->first == key) {
                        last = decode<ConnectorDiscovery>(it->second.text());
                        return done(*last);
                    }
                return false;
            },
            limit);
        return seen ? last : std::nullopt;
    }

    // The connection's secret record as the keyring on the session's bus holds it.
    std::optional<ConnectorSecret> keyringRecord(const std::string& connectorId)
    {
        test::SessionProgram lookup("/bin/sh",
                                    {"-c", "/usr/bin/secret-tool lookup service \"$1\" account \"$2\"; echo", "sh",
                                     std::string(ConnectorSecrets::service), connectorId},
                                    m_session->environment(), m_root.path());
        auto line = lookup.nextLine(30s);
        if (!line || line->empty())
            return std::nullopt;
        return decode<ConnectorSecret>(*line);
    }

    std::vector<test::FakeConnectionsCloud::Received> calls(const std::string& method, const std::string& pathEnd)
    {
        std::vector<test::FakeConnectionsCloud::Received> found;
        for (const auto& call : m_connections.received())
            if (call.method == method && call.path.ends_with(pathEnd))
                found.push_back(call);
        return found;
    }

    const std::string m_email = "kit-" + std::to_string(::getpid()) + "@example.test";
    const std::string m_password = "secret-kit-1";
    test::AccountEmulator m_emulator;
    FakeCloud m_cloud;
    test::FakeProjectCloud m_projects{m_cloud};
    test::FakeConnectionsCloud m_connections{m_cloud};
    test::TemporaryFolder m_root;
    std::unique_ptr<test::DesktopSession> m_session;
    std::unique_ptr<test::SessionProgram> m_app;
    std::unique_ptr<test::AccessibilityDriver> m_driver;
};

TEST_F(ConnectionsDesktopTest, AllowsTheCommandOfALocalServerAndTheRunnerListsItsTools)
{
    if (IsSkipped())
        return;
    // A tab between the program and its script: the runner splits on it, the card must show it.
    const std::string command = test::nodeExecutable().string() + "\t" + everythingServer.string() + " stdio";
    offer({mcpConnector("c-local", "Everything", command)});

    try {
        openConnection("Everything");

        // The runner would not start it: this computer has not allowed it yet.
        auto refused = waitForDiscovery("c-local", [](const auto&) { return true; }, 60s);
        ASSERT_TRUE(refused) << report();
        ASSERT_TRUE(refused->error) << "the runner ran a command nobody allowed";
        EXPECT_FALSE(refused->tools);
        m_connections.absorbDiscoveries();
        m_driver->waitName(*refused->error, 30);

        // The command box shows the command as it will run, the tab made visible.
        auto box = m_driver->call({{"op", "find"}, {"name", "Command"}, {"within", {{"name", "Runner card"}}}});
        EXPECT_EQ(box.value("description", ""), visibleCommand(command));
        EXPECT_NE(box.value("description", "").find("\\t"), std::string::npos) << box.dump();

        m_driver->press(m_driver->controlRole("Allow command"), "Allow command");
        m_driver->waitName("Command allowed", 30);
        auto stored = keyringRecord("c-local");
        ASSERT_TRUE(stored) << "no record in the keyring" << report();
        EXPECT_TRUE(ConnectorSecrets::isAllowedCommand(stored, command));
        EXPECT_FALSE(stored->value) << "allowing a command stored a key";

        // The allowance asks the service to read the tools again; the runner's next reading
        // starts the server and lists its tools, which the page then shows.
        ASSERT_TRUE(m_cloud.waitUntil([&](const auto&) { return !calls("POST", "/c-local/refresh").empty(); }, 30s))
            << report();
        auto listed = waitForDiscovery("c-local", [](const auto& d) { return d.tools.has_value(); }, 90s);
        ASSERT_TRUE(listed) << report();
        std::set<std::string> names;
        for (const auto& tool : *listed->tools)
            names.insert(tool.name);
        EXPECT_TRUE(names.contains("echo") && names.contains("get-sum"));
        m_connections.absorbDiscoveries();
        m_driver->waitName("get-sum", 30);
        m_driver->waitName("echo", 5);
    } catch (const std::exception& error) {
        FAIL() << error.what() << report();
    }
    EXPECT_EQ(calls("POST", "/refresh").size(), 1u) << "the allowance asked for more than one reading";
}

TEST_F(ConnectionsDesktopTest, AKeyForAnAddressIsBoundToItsOriginAndSentThere)
{
    if (IsSkipped())
        return;
    const std::string key = "sk-test-" + std::to_string(::getpid());
    KeyedMCPServer server(key);
    offer({mcpConnector("c-keyed", "Invoices", server.address())});

    try {
        openConnection("Invoices");

        // Without a key the server refuses, and the card offers the key form.
        auto refused = waitForDiscovery("c-keyed", [](const auto&) { return true; }, 60s);
        ASSERT_TRUE(refused && refused->error) << report();
        m_connections.absorbDiscoveries();
        m_driver->waitName("The runner could not read the tools", 30);

        m_driver->setText("password text", "Key", key);
        m_driver->press(m_driver->controlRole("Save key"), "Save key");
        ASSERT_TRUE(m_cloud.waitUntil([&](const auto&) { return !calls("POST", "/c-keyed/refresh").empty(); }, 30s))
            << report();
        auto saved = keyringRecord("c-keyed");
        ASSERT_TRUE(saved) << report();
        EXPECT_EQ(saved->header, std::optional<std::string>("Authorization"));
        EXPECT_EQ(saved->value, std::optional<std::string>("Bearer " + key));

        // The runner sends it to the address and binds it there; the tools follow.
        auto listed = waitForDiscovery("c-keyed", [](const auto& d) { return d.tools.has_value(); }, 90s);
        ASSERT_TRUE(listed) << report();
        ASSERT_EQ(listed->tools->size(), 1u);
        EXPECT_EQ(listed->tools->front().name, "find_invoice");
        auto bound = keyringRecord("c-keyed");
        ASSERT_TRUE(bound);
        EXPECT_EQ(bound->origin, std::optional<std::string>(server.origin()));
        EXPECT_EQ(bound->value, std::optional<std::string>("Bearer " + key));
        std::size_t keyed = 0;
        for (const auto& request : server.requests())
            if (request.header("Authorization") == "Bearer " + key)
                ++keyed;
        EXPECT_GT(keyed, 0u);
        m_connections.absorbDiscoveries();
        m_driver->waitName("find_invoice", 30);
    } catch (const std::exception& error) {
        FAIL() << error.what() << report();
    }
}

TEST_F(ConnectionsDesktopTest, SignsInToAnOAuthServerThroughTheBrowser)
{
    if (IsSkipped())
        return;
    ChildSpec spec;
    spec.executable = test::nodeExecutable();
    spec.arguments = {oauthServer.string()};
    spec.workingDirectory = m_root.path();
    spec.environment = {{"PATH", "/usr/bin:/bin"}, {"HOME", m_root.path().string()}};
    test::PeerProcess server(spec, 2s);
    auto line = server.waitForLine("listening ", 30s);
    auto port = line.substr(line.find("listening ") + 10);
    while (!port.empty() && (port.back() == '\r' || port.back() == '\n'))
        port.pop_back();
    const std::string address = "http://127.0.0.1:" + port + "/mcp";
    offer({mcpConnector("c-docs", "Docs", address)});

    try {
        openConnection("Docs");

        // The runner finds that the server wants a sign-in; the card offers it here.
        auto asked = waitForDiscovery("c-docs", [](const auto&) { return true; }, 60s);
        ASSERT_TRUE(asked) << report();
        EXPECT_EQ(asked->signIn, std::optional<bool>(true)) << asked->error.value_or("");
        m_connections.absorbDiscoveries();
        m_driver->press(m_driver->controlRole("Sign in to Docs", 30), "Sign in to Docs");

        // The stand-in browser follows the page; the tokens land in the keyring and the card says so.
        m_driver->waitName("Signed in to Docs. The sign-in stays in the keyring on this computer.", 60);
        std::ifstream opened(m_root.path() / "browser/xdg-open.opened");
        std::ifstream openedByName(m_root.path() / "browser/browser.opened");
        std::string first;
        if (!std::getline(opened, first))
            std::getline(openedByName, first);
        EXPECT_TRUE(first.starts_with("http://127.0.0.1:" + port + "/authorize")) << first;
        auto stored = keyringRecord("c-docs");
        ASSERT_TRUE(stored && stored->oauth) << report();
        EXPECT_FALSE(stored->oauth->accessToken.empty());
        EXPECT_EQ(stored->oauth->resource, "http://127.0.0.1:" + port);

        // The runner's next reading uses the token and lists the server's tools.
        auto listed = waitForDiscovery("c-docs", [](const auto& d) { return d.tools.has_value(); }, 90s);
        ASSERT_TRUE(listed) << report();
        ASSERT_EQ(listed->tools->size(), 1u);
        EXPECT_EQ(listed->tools->front().name, "whoami");
        m_connections.absorbDiscoveries();
        m_driver->waitName("whoami", 30);
    } catch (const std::exception& error) {
        FAIL() << error.what() << report();
    }
    EXPECT_EQ(calls("POST", "/c-docs/refresh").size(), 1u) << "the sign-in asked for more than one reading";
}

}
}
