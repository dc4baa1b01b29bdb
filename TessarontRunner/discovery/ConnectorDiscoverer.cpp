// Discovery of one connection's tools, by kind, and the report made of them.
#include "TessarontRunner/discovery/ConnectorDiscoverer.h"

#include "TessarontRunner/mcp/MCPSignIn.h"

#include "TessarontRunner/schema/GraphQLTools.h"
#include "TessarontRunner/mcp/MCPSession.h"
#include "TessarontRunner/schema/OpenAPITools.h"
#include "TessarontRunner/schema/SchemaDocuments.h"
#include "TessarontRunner/connectors/SchemaError.h"
#include "TessarontRunner/mcp/SignInNeeded.h"
#include "TessarontRunner/mcp/StdioConnection.h"
#include "TessarontRunner/connectors/UniqueNames.h"
#include "foundation/crypto/SHA256.h"
#include "foundation/json/JSONReader.h"
#include "foundation/text/TextUnits.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <set>
#include <typeinfo>
#include <utility>

namespace tessaront {

namespace {

// The name of an error's type without its namespaces, as the report names it.
std::string errorTypeName(std::exception_ptr failure)
{
    // An exception_ptr does not show its type, so the failure is thrown again and caught by kind.
    // Error comes first, so that its own typeName() is used rather than the demangled one.
    try {
        std::rethrow_exception(failure);
    } catch (const Error& error) {
        return std::string(error.typeName());
    } catch (const std::exception& error) {
        int status = 0;
        // __cxa_demangle allocates with malloc, hence free as the deleter. If it fails, the raw
        // type name is used.
        std::unique_ptr<char, decltype(&std::free)> demangled(
            abi::__cxa_demangle(typeid(error).name(), nullptr, nullptr, &status), &std::free);
        std::string name = status == 0 && demangled ? demangled.get() : typeid(error).name();
        // The search for the last "::" stops at the first "<", so that namespaces inside template
        // arguments are not taken for the type's own: "a::B<c::D>" gives "B<c::D>". Without a "<"
        // the whole name is searched.
        auto template_ = name.find('<');
        auto colons = name.rfind("::", template_);
        return colons == std::string::npos ? name : name.substr(colons + 2);
    } catch (...) {
        return "unknown";
    }
}

// True for no headers at all. Any other name, such as Authorization, counts as a possible secret
// and makes defaultFetch refuse redirects.
bool hasOnlyContentHeaders(const HTTPHeaders& headers)
{
    for (const auto& [name, value] : headers.fields())
        if (name != "Accept" && name != "Content-Type")
            return false;
    return true;
}

}

ConnectorDiscoverer::ConnectorDiscoverer(SecretStore& secrets, Fetch fetch, ReadFile readFile, ListMCP listMCP,
                                         std::chrono::milliseconds timeout, SignInOperations signIn)
    : m_secrets(secrets), m_fetch(fetch ? std::move(fetch) : Fetch(&ConnectorDiscoverer::defaultFetch)),
      m_readFile(std::move(readFile)), m_listMCP(std::move(listMCP)), m_timeout(timeout), m_signIn(std::move(signIn))
{
}

ConnectorDiscoverer ConnectorDiscoverer::standard(SecretStore& secrets, SignInOperations signIn)
{
    // Only empty operations are filled in, so a caller can replace one and keep the standard
    // other.
    if (!signIn.refreshTokens)
        signIn.refreshTokens = [](std::string_view connectionId, const WebURL& url, const std::optional<ConnectorSecret>& secret,
                                  SecretStore& store, const Fetch& fetch, double nowMs, std::stop_token stop) {
            MCPSignIn::refreshTokens(connectionId, url.text, secret, store, fetch, nowMs, stop);
        };
    if (!signIn.asksForSignIn)
        signIn.asksForSignIn = [](const WebURL& url, const Fetch& fetch, std::stop_token stop) {
            return MCPSignIn::asksForSignIn(url.text, fetch, stop);
        };
    return ConnectorDiscoverer(
        secrets, {}, &ConnectorDiscoverer::readRegularFile,
        [](const MCPTools::Target& target, std::chrono::milliseconds timeout, std::stop_token stop) {
            return listMCPServerTools(target, timeout, stop);
        },
        defaultTimeout, std::move(signIn));
}

HTTPResponse ConnectorDiscoverer::defaultFetch(const HTTPRequest& request, std::stop_token stop)
{
    // One for the process: each tick's documents, sign-in calls and guarded REST calls go to the
    // same few hosts again and again, so their connections are kept.
    static const HTTPClient client(HTTPClient::Options{Connections::reused, {}});
    HTTPRequest sent = request;
    // A request that refuses redirects keeps refusing them (the sign-in's do: a redirect would let
    // a network attacker name the authorisation server). One that follows them follows only
    // without a key header or a body, since a body may carry a secret too (a token request does).
    bool carriesNoSecret = hasOnlyContentHeaders(request.headers) && request.body.empty();
    // A GET with only an Accept header may follow redirects if it asks to; the same GET with an
    // Authorization header, or any request with a body, may not.
    sent.redirects = request.redirects == Redirects::follow && carriesNoSecret ? Redirects::follow : Redirects::refuse;
    HTTPResponse response = client.send(sent, stop);
    // Status 0 stands for no answer, so it becomes an error here and callers can take the status
    // as one the server sent.
    if (response.status == 0)
        throw SchemaError("No HTTP answer.");
    return response;
}

void ConnectorDiscoverer::signIn(std::string_view connectionId, const std::string& source, BrowserOpener& browser,
                                 std::stop_token stop, MonotonicClock& clock) const
{
    // A source that is a file path or a command line gives no address.
    auto url = connectionWebURL(source);
    if (!url)
        throw SchemaError("Only an MCP server with an address can ask for a sign-in.");
    MCPSignIn::signIn(connectionId, url->text, m_secrets, m_fetch, browser, clock, signInLimit, stop);
}

std::vector<ToolDescriptor> ConnectorDiscoverer::discoverTools(const PendingConnector& connector, std::stop_token stop) const
{
    // The secret and the address are worked out once and passed down. A missing address means that
    // the source is a file for REST and GraphQL, and a command line for MCP.
    auto secret = ConnectorSecrets(m_secrets).read(connector.id);
    auto url = connectionWebURL(connector.source);
    if (connector.kind == ConnectorKind::rest) {
        return OpenAPITools::readOpenAPI(restSchemaText(connector.id, connector.source, url, secret, stop), stop).tools;
    }
    if (connector.kind == ConnectorKind::graphql)
        return graphQLTools(connector.id, connector.source, url, secret, stop);
    if (connector.kind == ConnectorKind::mcp)
        return mcpTools(connector, url, secret, stop);
    throw SchemaError("The kind " + connector.kind.rawValue() + " is unknown.");
}

std::string ConnectorDiscoverer::restSchemaText(std::string_view connectionId, const std::string& source,
                                                const std::optional<WebURL>& url,
                                                const std::optional<ConnectorSecret>& secret, std::stop_token stop) const
{
    // keyHeaders() runs before the download and may refresh tokens, bind the key or throw, in
    // which case no schema request is sent.
    std::string text = url ? downloadSchema(*url, keyHeaders(connectionId, *url, secret, stop), std::nullopt, stop)
                           : readSchemaFile(source);
    // Room after the text lets the JSON reader read it where it lies: a copy of a document of
    // many MiB would be held as long as its reading.
    reserveJSONPadding(text);
    return text;
}

std::vector<ToolDescriptor> ConnectorDiscoverer::graphQLTools(std::string_view connectionId, const std::string& source,
                                                              const std::optional<WebURL>& url,
                                                              const std::optional<ConnectorSecret>& secret,
                                                              std::stop_token stop) const
{
    // Read through the reader's view: of a whole schema, only the root types' fields are taken.
    auto toolsOfAnswer = [](const std::string& text) {
        // Used for both a downloaded answer and a file's text. The tools are built while text and
        // answer are still alive, since the reader works on the text where it lies.
        JSONReadFailure failure;
        auto answer = JSONDocument::read(text, failure, paddingOf(text));
        if (!answer)
            throw SchemaError("The answer is not JSON.");
        return GraphQLTools::toolsFromIntrospectionAnswer(answer->root());
    };
    if (url) {
        auto headers = keyHeaders(connectionId, *url, secret, stop);
        // Passing a body makes downloadSchema send a POST; without one it would send a GET.
        std::string query = encodeJSON(JSON::object({{"query", std::string(GraphQLTools::introspectionQuery)}}));
        return toolsOfAnswer(downloadSchema(*url, headers, query, stop));
    }
    std::string text = readSchemaFile(source);
    // A file may hold an introspection answer or SDL. The answer is a JSON object and so starts
    // with a brace, which an SDL document does not.
    if (beginsWithBrace(text))
        return toolsOfAnswer(text);
    return GraphQLTools::toolsFromSDL(text);
}

std::vector<ToolDescriptor> ConnectorDiscoverer::mcpTools(const PendingConnector& connector,
                                                          const std::optional<WebURL>& url,
                                                          const std::optional<ConnectorSecret>& secret,
                                                          std::stop_token stop) const
{
    if (url) {
        // The key goes only where keyHeaders has checked it belongs; the transport never follows
        // a redirect with it.
        auto headers = keyHeaders(connector.id, *url, secret, stop);
        // Noted before the headers are moved into the target, after which empty() would no longer
        // tell whether a key was sent.
        bool keyed = !headers.empty();
        try {
            return m_listMCP(MCPTools::HTTPTarget{url->text, std::move(headers)}, m_timeout, stop);
        } catch (...) {
            // The server is asked about a sign-in only after a listing without a key has failed.
            // With a key, or when the server does not ask for a sign-in, the first failure goes on
            // unchanged, so discover() can report its type or message.
            if (!keyed && m_signIn.asksForSignIn && m_signIn.asksForSignIn(*url, m_fetch, stop))
                throw SignInNeeded();
            throw;
        }
    }
    // Checked before the command line is split or run. The code below dereferences secret without
    // a test, so it relies on isAllowedCommand being false when there is no secret.
    if (!ConnectorSecrets::isAllowedCommand(secret, connector.source))
        throw SchemaError("This computer has not allowed the command. Allow it in Tessaront on this computer.");
    auto command = splitCommandLine(connector.source);
    Environment environment;
    // The key reaches the command as an environment variable, not as an argument, and only when
    // both its name and its value are non-empty.
    if (secret->env && !secret->env->empty() && secret->value && !secret->value->empty())
        environment[*secret->env] = *secret->value;
    return m_listMCP(MCPTools::CommandTarget{command.program, command.arguments, std::move(environment)}, m_timeout, stop);
}

std::vector<std::string> reportedToolNames(const std::vector<ToolDescriptor>& tools)
{
    constexpr std::size_t limit = ConnectorDiscoverer::maxNameUnits;
    std::vector<std::string> names;
    names.reserve(tools.size());
    std::vector<bool> cut;
    cut.reserve(tools.size());
    // Names that fit stay as they are; they are taken before any cut name is placed. A cut name's
    // suffix goes within the 128 units.
    UniqueNames taken([](const std::string& base, std::size_t suffix) {
        // The tail is ASCII, so its size is also its length in UTF-16 units: "_2" leaves 126 units
        // for the base, "_10" leaves 125.
        std::string tail = "_" + std::to_string(suffix);
        return TextUnits::prefix(base, limit - tail.size()) + tail;
    });
    // The first pass reserves each name that fits, the second places the cut ones; in a single
    // pass a cut name could take one that a later tool has in full. With a name of 130 "a"
    // followed by one of 128 "a", the second stays as it is and the first becomes 126 "a" and
    // "_2". Names that fit and were equal already stay equal.
    for (const auto& tool : tools) {
        bool fits = TextUnits::length(tool.name) <= limit;
        cut.push_back(!fits);
        names.push_back(fits ? tool.name : TextUnits::prefix(tool.name, limit));
        if (fits)
            taken.reserve(tool.name);
    }
    for (std::size_t i = 0; i < names.size(); ++i)
        if (cut[i])
            names[i] = taken.take(names[i]);
    return names;
}

ConnectorDiscovery ConnectorDiscoverer::discover(const PendingConnector& connector, std::stop_token stop) const
{
    ConnectorDiscovery discovery;
    try {
        auto tools = discoverTools(connector, stop);
        // Past the limit no tools are reported at all, rather than the first 300. The message
        // spells the number out, so it has to change together with maxTools.
        if (tools.size() > maxTools) {
            discovery.error = "Found " + std::to_string(tools.size()) + " tools; a connection has at most 300.";
            return discovery;
        }
        auto names = reportedToolNames(tools);
        // Filled aside and moved into the result only when complete, so that a failure halfway
        // leaves an error without a partial list.
        std::vector<DiscoveredTool> reported;
        reported.reserve(tools.size());
        for (std::size_t i = 0; i < tools.size(); ++i) {
            const ToolDescriptor& tool = tools[i];
            DiscoveredTool entry;
            entry.name = std::move(names[i]);
            if (tool.description) {
                // Trimmed before it is cut, so that leading white space does not use up the 500
                // units. A description of white space alone is left out.
                auto trimmed = TextUnits::trimmed(*tool.description);
                if (!trimmed.empty())
                    entry.description = TextUnits::prefix(trimmed, maxDescriptionUnits);
            }
            entry.group = tool.defaultGroup();
            // Taken from the tool as its source gave it, not from the cut name and description, so
            // a change beyond the cut still changes the fingerprint.
            entry.fingerprint = tool.fingerprint();
            reported.push_back(std::move(entry));
        }
        discovery.tools = std::move(reported);
    } catch (const SignInNeeded&) {
        discovery.signIn = true;
    } catch (const SchemaError& error) {
        // These messages are written for the user and pass through unchanged.
        discovery.error = error.message();
    } catch (...) {
        // Of other errors only the type goes out, not the message: std::bad_alloc gives "Could not
        // read the tools (bad_alloc).". Catching everything here is what keeps discover() from
        // passing on a failure of the source.
        discovery.error = "Could not read the tools (" + errorTypeName(std::current_exception()) + ").";
    }
    return discovery;
}

}
