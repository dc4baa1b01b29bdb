// ConnectorDiscoverer: lists the tools of one connection of a project (an MCP server, a REST API
// from its OpenAPI document, a GraphQL endpoint or schema file) and reports them in the form the
// cloud expects; it also holds the schema reading and key headers the tool guard reuses.
#pragma once

#include "TessarontRunner/connectors/ConnectorSecrets.h"
#include "TessarontRunner/connectors/ConnectionAddress.h"
#include "TessarontRunner/mcp/MCPConnection.h"
#include "TessarontRunner/connectors/ToolDescriptor.h"
#include "contracts/ConnectorRecords.h"
#include "foundation/net/HTTPClient.h"
#include "foundation/time/MonotonicClock.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace tessaront {

class BrowserOpener;
class SecretStore;

// A plain value without state of its own; every operation may run on any thread.
class ConnectorDiscoverer {
public:
    // Every HTTP exchange of discovery. Transport failures are thrown.
    using Fetch = std::function<HTTPResponse(const HTTPRequest&, std::stop_token)>;
    // Reads a local schema file; any failure is thrown.
    using ReadFile = std::function<std::string(const std::string& path)>;
    // Lists the tools of an MCP server within a time limit.
    using ListMCP = std::function<std::vector<ToolDescriptor>(const MCPTools::Target&, std::chrono::milliseconds,
                                                              std::stop_token)>;

    // What discovery and the key headers use of the MCP sign-in. While an operation is empty, a
    // stored sign-in is never sent (it fails with SignInNeeded) and no server is asked whether it
    // wants one.
    struct SignInOperations {
        // Refreshes the stored tokens of connectionId when they expire soon and writes them to
        // the store, or fails (SignInNeeded when a new sign-in is needed). nowMs: wall-clock
        // milliseconds since 1970.
        std::function<void(std::string_view connectionId, const WebURL& url, const std::optional<ConnectorSecret>& secret,
                           SecretStore& secrets, const Fetch& fetch, double nowMs, std::stop_token stop)>
            refreshTokens;
        // Whether the server answers an unauthenticated probe with 401 and a bearer challenge.
        std::function<bool(const WebURL& url, const Fetch& fetch, std::stop_token stop)> asksForSignIn;
    };

    // Most bytes of a schema document, downloaded or read.
    static constexpr std::size_t schemaSizeLimit = 10'485'760;
    // Most tools one connection reports.
    static constexpr std::size_t maxTools = 300;
    static constexpr std::size_t maxNameUnits = 128;
    static constexpr std::size_t maxDescriptionUnits = 500;
    // The time limit of schema downloads and MCP listings the application uses.
    static constexpr auto defaultTimeout = std::chrono::seconds(20);
    // How long a sign-in waits for the browser to come back.
    static constexpr auto signInLimit = std::chrono::seconds(300);

    // secrets is borrowed and must outlive the discoverer. An empty fetch means defaultFetch.
    ConnectorDiscoverer(SecretStore& secrets, Fetch fetch, ReadFile readFile, ListMCP listMCP,
                        std::chrono::milliseconds timeout, SignInOperations signIn = {});

    // The discoverer of the runner: the default fetch, readRegularFile, listMCPServerTools,
    // defaultTimeout, and the MCP sign-in for any operation signIn leaves empty.
    static ConnectorDiscoverer standard(SecretStore& secrets, SignInOperations signIn = {});

    // The tools of one connection, cut to the limits, grouped and fingerprinted, or why they
    // could not be read (signIn or error). Never throws.
    ConnectorDiscovery discover(const PendingConnector& connector, std::stop_token stop = {}) const;
    // Signs this computer in to the MCP server at the connection's source through the user's
    // browser (which is handed the authorization address), waiting at most signInLimit on clock
    // for it to come back, and stores the tokens in the connection's secret record. Every request
    // goes through this discoverer's fetch. Throws SchemaError "Only an MCP server with an address
    // can ask for a sign-in." for a source that is no address, else the sign-in's errors.
    void signIn(std::string_view connectionId, const std::string& source, BrowserOpener& browser,
                std::stop_token stop = {}, MonotonicClock& clock = MonotonicClock::steady()) const;

    // The tools of one connection as their source gives them. Throws SchemaError, SignInNeeded
    // or what the source's transport throws.
    std::vector<ToolDescriptor> discoverTools(const PendingConnector& connector, std::stop_token stop = {}) const;

    // Downloads a schema document (GET, or POST of body as JSON) with the key headers. Throws
    // SchemaError for a status outside 2xx or a body past schemaSizeLimit (counted as it
    // arrives); fetch failures pass through.
    std::string downloadSchema(const WebURL& url, const std::map<std::string, std::string>& keyHeaders,
                               const std::optional<std::string>& body, std::stop_token stop = {}) const;
    // Reads a local schema file with one of the schema extensions. Throws SchemaError.
    std::string readSchemaFile(const std::string& path) const;

    // The headers that carry the connection's key to url: a signed-in connection's bearer token
    // (refreshed first), or the stored key header once its origin is that of url (binding a key
    // that has none yet). Throws SchemaError for a key bound elsewhere, SignInNeeded, or the
    // store's failures.
    std::map<std::string, std::string> keyHeaders(std::string_view connectionId, const WebURL& url,
                                                  const std::optional<ConnectorSecret>& secret,
                                                  std::stop_token stop = {}) const;

    // The schema text of a REST connection (source an OpenAPI document's address or file), and the
    // tools of a GraphQL connection (introspected at its address, or read from a file of the
    // introspection answer or SDL), as discovery reads them and the tool guard opens them.
    // url is the source as an address, none for a file. Throws SchemaError, SignInNeeded or what
    // the transport throws.
    std::string restSchemaText(std::string_view connectionId, const std::string& source, const std::optional<WebURL>& url,
                               const std::optional<ConnectorSecret>& secret, std::stop_token stop = {}) const;
    std::vector<ToolDescriptor> graphQLTools(std::string_view connectionId, const std::string& source,
                                             const std::optional<WebURL>& url,
                                             const std::optional<ConnectorSecret>& secret,
                                             std::stop_token stop = {}) const;

    // What the tool guard's upstreams reuse: the store of connection secrets, the HTTP exchange
    // and the time limit of openings.
    SecretStore& secrets() const { return m_secrets; }
    const Fetch& fetch() const { return m_fetch; }
    std::chrono::milliseconds timeout() const { return m_timeout; }

    // Sends through the one HTTP client; redirects are followed only when the request asks for
    // that and carries no body and no header but Accept and Content-Type, so keys and secrets never
    // follow one; a request that refuses redirects keeps refusing them.
    static HTTPResponse defaultFetch(const HTTPRequest& request, std::stop_token stop);
    // The bytes of the file at path when it is a regular file, at most schemaSizeLimit + 1 of
    // them (enough to tell that it is too large). Throws SchemaError otherwise.
    static std::string readRegularFile(const std::string& path);

private:
    std::vector<ToolDescriptor> mcpTools(const PendingConnector& connector, const std::optional<WebURL>& url,
                                         const std::optional<ConnectorSecret>& secret, std::stop_token stop) const;

    SecretStore& m_secrets;
    Fetch m_fetch;
    ReadFile m_readFile;
    ListMCP m_listMCP;
    std::chrono::milliseconds m_timeout;
    SignInOperations m_signIn;
};

// The names the tools are reported under, in order: each cut to 128 UTF-16 code units; a cut name
// that would equal another tool's name in the list gets the first free suffix "_2", "_3", … within
// the 128 units instead, so the cut never makes two tools share a name.
std::vector<std::string> reportedToolNames(const std::vector<ToolDescriptor>& tools);

}
