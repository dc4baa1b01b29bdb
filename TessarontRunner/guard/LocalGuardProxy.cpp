// The guard of one job: opening and naming, the endpoint's checks in their order, and one call
// from its lookup to its upstream, with held calls and approvals kept consistent under one lock.
#include "TessarontRunner/guard/LocalGuardProxy.h"

#include "TessarontRunner/connectors/SchemaError.h"
#include "TessarontRunner/connectors/UniqueNames.h"
#include "TessarontRunner/guard/GuardTexts.h"
#include "TessarontRunner/guard/UsageCounter.h"
#include "foundation/ErrorText.h"
#include "foundation/text/TextCase.h"
#include "foundation/text/TextUnits.h"
#include "foundation/text/UTF8.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>


#include <array>

namespace tessaront {

namespace {

// 24 random bytes become a token of 48 hexadecimal digits, since freshToken writes two digits for
// each byte.
constexpr std::size_t tokenBytes = 24;
constexpr std::size_t serverNameLength = 24;
// With a server name of the full 24 characters and the "__" after it, 38 characters are left for
// the tool's own name.
constexpr std::size_t servedNameUnits = 64;
// The order matters: the first entry is the one offered to a client that asks for no version or
// for one not listed here.
constexpr std::array<std::string_view, 3> protocolVersions{"2025-06-18", "2025-03-26", "2024-11-05"};

std::string freshToken() {
    std::array<unsigned char, tokenBytes> bytes{};
    // RAND_bytes returns 1 only on success. On any other result the array may still hold its
    // zeros, so the guard is not made at all rather than given a predictable token.
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1)
        throw SchemaError("The guard could not make its token.");
    static constexpr char digits[] = "0123456789abcdef";
    std::string token;
    for (unsigned char byte : bytes) {
        // The high half of the byte goes first, so 0xA7 becomes "a7" and a byte below 16 keeps its
        // leading zero.
        token.push_back(digits[byte >> 4]);
        token.push_back(digits[byte & 0x0F]);
    }
    return token;
}

// Compares without an early exit, so the time taken says nothing about where a guess went wrong.
bool sameSecret(std::string_view given, std::string_view expected) {
    // CRYPTO_memcmp reads the same number of bytes from both sides, so the lengths must match
    // first. This early return tells only the length, which is the same for every token.
    if (given.size() != expected.size())
        return false;
    return CRYPTO_memcmp(given.data(), expected.data(), given.size()) == 0;
}

bool isNameCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

LocalHTTPResponse jsonAnswer(int status, const JSON& body) {
    return {status, {{"Content-Type", "application/json"}}, encodeJSON(body)};
}

JSON rpcResult(const JSON& id, JSON result) {
    return JSON::object({{"id", id}, {"jsonrpc", "2.0"}, {"result", std::move(result)}});
}

JSON rpcError(const JSON& id, int code, std::string message) {
    return JSON::object({{"error", JSON::object({{"code", code}, {"message", std::move(message)}})}, {"id", id}, {"jsonrpc", "2.0"}});
}

std::string failureText(const std::exception& error) {
    // A SchemaError carries a message of its own, which is passed on whole; other exceptions go
    // through shortErrorText.
    if (const auto* schema = dynamic_cast<const SchemaError*>(&error))
        return schema->message();
    return shortErrorText(error);
}

}

std::shared_ptr<LocalGuardProxy> LocalGuardProxy::make(std::vector<JobConnector> connectors,
                                                       const std::vector<ApprovedToolCall>& approvedCalls,
                                                       std::shared_ptr<UsageCounter> usage, UpstreamOpener open,
                                                       LocalHTTPLimits limits) {
    // The constructor is public so that make_shared can reach it, but its Private argument can be
    // named only inside the class. Every guard is thus owned by a shared_ptr, which start() needs
    // for weak_from_this.
    return std::make_shared<LocalGuardProxy>(Private{}, freshToken(), std::move(connectors), approvedCalls,
                                             std::move(usage), std::move(open), limits);
}

GuardProxy::Maker LocalGuardProxy::maker(LocalHTTPLimits limits) {
    // The limits are captured by value, so the maker can outlive the call that built it. Each
    // guard gets its own copy of the connectors and of the opener.
    return [limits](const std::vector<JobConnector>& connectors, const std::vector<ApprovedToolCall>& approvedCalls,
                    std::shared_ptr<UsageCounter> usage, const UpstreamOpener& open) -> std::shared_ptr<GuardProxy> {
        return make(connectors, approvedCalls, std::move(usage), open, limits);
    };
}

LocalGuardProxy::LocalGuardProxy(Private, std::string token, std::vector<JobConnector> connectors,
                                 const std::vector<ApprovedToolCall>& approvedCalls,
                                 std::shared_ptr<UsageCounter> usage, UpstreamOpener open, LocalHTTPLimits limits)
    : m_token(std::move(token)), m_connectors(std::move(connectors)), m_open(std::move(open)),
      m_usage(std::move(usage)), m_limits(limits) {
    // The approvals form a set of keys, so the same call approved twice in the list is still let
    // through once.
    for (const auto& approved : approvedCalls)
        m_approvals.insert(callKey(approved.connectorId, approved.tool, approved.argumentsHash));
}

LocalGuardProxy::~LocalGuardProxy() {
    // A guard dropped without stop still closes what it opened.
    if (m_server)
        m_server->stop();
    // After stop() the server is gone and the upstream list is empty, so these steps then find
    // nothing left to end or close. Otherwise they run in the same order as in stop().
    m_stopCalls.request_stop();
    for (const auto& upstream : m_upstreams)
        if (upstream->close)
            upstream->close();
    m_server.reset();
}

std::string LocalGuardProxy::serverName(std::string_view connectionName) {
    auto lowered = TextCase::lower(connectionName);
    std::string name;
    for (char c : lowered) {
        // The test is per byte, so each byte of a non-ASCII letter counts as an other character,
        // and a run of them gives one "_". For example, " My  Shop (EU)" becomes "_my_shop_eu_"
        // here and "my_shop_eu" after the trimming below.
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
            name.push_back(c);
        else if (name.empty() || name.back() != '_')
            name.push_back('_');
    }
    auto first = name.find_first_not_of('_');
    name = first == std::string::npos ? std::string() : name.substr(first);
    while (!name.empty() && name.back() == '_')
        name.pop_back();
    name = name.substr(0, serverNameLength);
    // The cut can end just after a separator, so the end is trimmed again: 23 letters, a space and
    // another word are cut to the letters and "_", and end as the 23 letters.
    while (!name.empty() && name.back() == '_')
        name.pop_back();
    return name.empty() ? "connection" : name;
}

std::string LocalGuardProxy::servedName(std::string_view server, std::string_view toolName) {
    std::string name = std::string(server) + "__";
    for (std::size_t i = 0; i < toolName.size() && name.size() < servedNameUnits;) {
        auto byte = static_cast<unsigned char>(toolName[i]);
        std::size_t length = 1;
        // Decoding sets length to the bytes of the whole character, so a multi-byte character
        // gives one "_" and not one per byte. With the server "shop", the tool "get é/x" is served
        // as "shop__get___x".
        if (byte >= 0x80)
            (void)UTF8::decodeScalar(toolName, i, length);
        name.push_back(byte < 0x80 && isNameCharacter(toolName[i]) ? toolName[i] : '_');
        i += length;
    }
    // The loop adds one character at a time and stops at the limit, so this cut matters only when
    // the server part alone is already longer.
    return name.substr(0, servedNameUnits);
}

std::string LocalGuardProxy::callKey(std::string_view connectorId, std::string_view tool, std::string_view hash) {
    std::string key(connectorId);
    // The separators keep the parts apart: without them, connection "ab" with tool "c" and
    // connection "a" with tool "bc" would share a key, and an approval of one would let the other
    // through.
    key.push_back('\0');
    key.append(tool);
    key.push_back('\0');
    key.append(hash);
    return key;
}

std::string LocalGuardProxy::start() {
    // Opening may take long (a server process, a download); it runs without the lock.
    std::vector<std::pair<const JobConnector*, Upstream>> opened;
    std::vector<std::string> unavailable;
    for (const auto& connector : m_connectors) {
        try {
            opened.emplace_back(&connector, m_open(connector));
        } catch (const std::exception& error) {
            // One connection that fails to open does not stop the job: it is noted for the
            // summary, and the loop goes on with the next.
            unavailable.push_back(connector.name + ": " + failureText(error));
        } catch (...) {
            unavailable.push_back(connector.name + ": The connection could not be opened.");
        }
    }

    {
        std::lock_guard lock(m_mutex);
        m_unavailable.insert(m_unavailable.end(), unavailable.begin(), unavailable.end());
        UniqueNames servers;
        for (auto& [connector, upstream] : opened) {
            // The list in m_upstreams and every tool served from it share this one object, so a
            // call still under way keeps its upstream alive after stop() has emptied the list.
            auto shared = std::make_shared<const Upstream>(std::move(upstream));
            m_upstreams.push_back(shared);
            std::string server = servers.take(serverName(connector->name));
            for (const auto& tool : shared->tools) {
                std::string name = servedName(server, tool.name);
                // Two tool names can become equal once replaced or cut, such as "a.b" and "a/b",
                // which both end in "a_b". The first one listed keeps the name and the later one
                // is not offered.
                if (m_served.contains(name))
                    continue;
                m_served.emplace(name, std::make_shared<const Served>(Served{name, *connector, tool, shared}));
                // m_served is sorted by name, so this list keeps the order in which connections
                // and tools were given. Both are filled together, which lets listTools look names
                // up with at().
                m_order.push_back(name);
            }
        }
    }

    // The handlers hold the guard weakly because the guard owns the server: a strong pointer here
    // would form a cycle, and neither would ever be destroyed.
    std::weak_ptr<LocalGuardProxy> weak = weak_from_this();
    auto server = std::make_unique<LocalHTTPServer>(
        [weak](const LocalHTTPRequest& head) -> std::optional<LocalHTTPResponse> {
            auto guard = weak.lock();
            if (!guard)
                return LocalHTTPResponse{503, {}, ""};
            return guard->checkHead(head);
        },
        [weak](const LocalHTTPRequest& request) {
            auto guard = weak.lock();
            if (!guard)
                return LocalHTTPResponse{503, {}, ""};
            return guard->handle(request);
        },
        m_limits);
    int port = server->port();
    // The server starts only after the tools are registered, so the first request already sees the
    // full list.
    server->start();
    std::lock_guard lock(m_mutex);
    m_server = std::move(server);
    return "http://127.0.0.1:" + std::to_string(port) + "/mcp";
}

GuardProxy::Summary LocalGuardProxy::stop() {
    std::unique_ptr<LocalHTTPServer> server;
    std::vector<std::shared_ptr<const Upstream>> upstreams;
    {
        std::lock_guard lock(m_mutex);
        // Both are moved out under the lock and ended outside it. Request threads take the same
        // mutex, so joining them while holding it would deadlock. A second stop() finds nothing to
        // end and just returns the summary again.
        server = std::move(m_server);
        upstreams.swap(m_upstreams);
    }
    // New connections are refused and every call under way is told to end, then the upstreams
    // close at once: a call that is still waiting for its upstream fails now rather than at the
    // call limit. Only then does the server go, ending every connection still open (a peer may
    // be in the middle of sending a request it never finishes) and joining their threads.
    if (server)
        server->stop();
    m_stopCalls.request_stop();
    for (const auto& upstream : upstreams)
        if (upstream->close)
            upstream->close();
    server.reset();
    // The summary is taken after the server's threads are joined, so it includes what the last
    // calls added.
    std::lock_guard lock(m_mutex);
    return summary();
}

// The caller must hold m_mutex; locking it here would deadlock stop(), which already does. at()
// relies on m_held and m_heldOrder being filled together in call().
GuardProxy::Summary LocalGuardProxy::summary() const {
    Summary result;
    result.refusals = m_refusals;
    for (const auto& key : m_heldOrder)
        result.held.push_back(m_held.at(key));
    result.unavailable = m_unavailable;
    return result;
}

JSON::Array LocalGuardProxy::listTools() const {
    std::vector<std::shared_ptr<const Served>> served;
    {
        std::lock_guard lock(m_mutex);
        // Only the shared pointers are copied under the lock; the policies and the JSON are worked
        // out after it is released.
        for (const auto& name : m_order)
            served.push_back(m_served.at(name));
    }
    JSON::Array tools;
    for (const auto& entry : served) {
        const ToolDescriptor& tool = entry->tool;
        ServerPolicy policy = GuardRules::serverPolicy(entry->connector);
        // A blocked tool is left out of the list but stays in m_served, so a client that calls it
        // by name anyway still gets the decision made in call().
        if (GuardRules::classifyTool(tool, policy.groups, policy.tools).mode == ToolMode::blocked)
            continue;
        JSON listed = JSON::object({
            {"name", entry->name},
            {"description", entry->connector.name + ": " + tool.description.value_or(tool.name)},
            {"inputSchema", tool.inputSchema.value_or(JSON::object({{"type", "object"}}))},
        });
        if (tool.annotations)
            listed.set("annotations", *tool.annotations);
        tools.push_back(std::move(listed));
    }
    return tools;
}

// The path is lookup, key, daily limit, decision, count and then the upstream. Refusals and
// upstream failures come back as error tool results, which the client receives inside a normal RPC
// result.
JSON LocalGuardProxy::call(const std::string& name, const std::optional<JSON>& arguments) {
    std::shared_ptr<const Served> served;
    {
        std::lock_guard lock(m_mutex);
        auto found = m_served.find(name);
        if (found != m_served.end())
            served = found->second;
    }
    // An unknown name is answered before any decision, so it is neither counted as a refusal nor
    // held.
    if (!served)
        return errorToolResult("There is no tool " + name + ".");
    const JobConnector& connector = served->connector;
    const ToolDescriptor& tool = served->tool;

    // Missing arguments, or a value that is not an object, become an empty object before hashing,
    // so the hash, the held call and the forwarded call all speak of the same arguments.
    JSON callArguments = arguments && arguments->objectValue() ? *arguments : JSON::object();
    std::string key = callKey(connector.id, tool.name, GuardRules::argumentsHash(callArguments));

    // For a tool with a daily limit, the count, the decision and the increment of this guard's
    // calls happen one call at a time, so concurrent calls of one agent cannot pass the limit.
    std::unique_lock<std::mutex> limitLock;
    bool limitReached = false;
    for (const auto& policy : connector.tools) {
        if (policy.name != tool.name)
            continue;
        if (policy.dailyLimit && m_usage) {
            // With a limit of 10 and a count of 9, two calls at once could both read 9 and both
            // pass. Here the second waits until the first has raised the count or returned, as an
            // early return also releases the lock.
            limitLock = std::unique_lock(m_limitMutex);
            limitReached = m_usage->count(connector.id, tool.name) >= *policy.dailyLimit;
        }
        break;
    }
    ServerPolicy policy = GuardRules::serverPolicy(connector);

    {
        std::lock_guard lock(m_mutex);
        // The lookup and the erase below share one hold of m_mutex, so of two identical calls at
        // the same moment only one can use the approval.
        bool approved = m_approvals.contains(key);
        CallDecision decision = GuardRules::decideCall(tool, policy, false, approved, limitReached);
        switch (decision.decision) {
        case CallDecision::Kind::deny:
            ++m_refusals;
            return errorToolResult(GuardTexts::refusalText(decision));
        case CallDecision::Kind::escalate:
            ++m_refusals;
            // A repeated call is kept once, and at most five different calls are kept. Each
            // attempt still counts: seven different held calls give seven refusals and five
            // entries in the summary.
            if (!m_held.contains(key) && m_held.size() < mostHeld) {
                m_held.emplace(key, Held{connector, tool.name, callArguments, decision});
                m_heldOrder.push_back(key);
            }
            return errorToolResult(GuardTexts::heldCallText(decision));
        case CallDecision::Kind::allow:
            // An approval lets one call through.
            if (decision.reason == "approved")
                m_approvals.erase(key);
            break;
        }
    }

    // Counted before it is made, so a call that fails upstream still counts.
    if (m_usage)
        m_usage->increment(connector.id, tool.name);
    // Released before the upstream is called, so a slow call does not hold up other tools with a
    // daily limit, which share this mutex.
    if (limitLock)
        limitLock.unlock();
    try {
        if (!served->upstream->call)
            throw SchemaError("The connection cannot make calls.");
        // The token comes from the source that stop() triggers, which is how a call under way
        // learns that it should end.
        return served->upstream->call(tool, callArguments, m_stopCalls.get_token());
    } catch (const std::exception& error) {
        return errorToolResult("The call failed: " + failureText(error));
    } catch (...) {
        return errorToolResult("The call failed: an unknown error.");
    }
}

std::optional<LocalHTTPResponse> LocalGuardProxy::checkHead(const LocalHTTPRequest& head) const {
    try {
        // Browsers add an Origin header to requests that pages send to another site, so a request
        // with one is refused even if its token is right.
        if (head.headers.contains("origin"))
            return LocalHTTPResponse{403, {}, ""};
        auto authorization = head.headers.find("authorization");
        // The whole header value is compared, "Bearer " included, so another spelling of that word
        // is refused with 401.
        if (authorization == head.headers.end() || !sameSecret(authorization->second, "Bearer " + m_token))
            return LocalHTTPResponse{401, {}, ""};
        // The target still includes its query, so only its beginning is compared and "/mcp?x=1" is
        // accepted.
        if (head.method != "POST" || !head.path.starts_with("/mcp"))
            return LocalHTTPResponse{405, {{"Allow", "POST"}}, ""};
        return std::nullopt;
    } catch (...) {
        // An answer must be returned here: none would mean that the request may go on.
        return LocalHTTPResponse{};
    }
}

LocalHTTPResponse LocalGuardProxy::handle(const LocalHTTPRequest& request) {
    try {
        // The server already asks this before the body; asking again keeps the rule for any caller
        // that hands a request straight to this method.
        if (auto refusal = checkHead(request))
            return *refusal;
        auto message = parseJSON(request.body);
        // A JSON array is refused as well, so several messages batched in one request are not
        // taken.
        if (!message || !message->objectValue())
            return jsonAnswer(400, rpcError(nullptr, -32700, "Parse error"));
        return handleRPC(*message);
    } catch (...) {
        // Nothing here should throw (an allocation failure at most); the server answers 500.
        return LocalHTTPResponse{};
    }
}

LocalHTTPResponse LocalGuardProxy::handleRPC(const JSON& message) {
    const JSON* id = message.find("id");
    // In JSON-RPC a message without an id is a notification and expects no reply. It is accepted
    // with 202 and nothing is run, even if it names "tools/call".
    if (!id)
        return {202, {}, ""};
    const JSON* method = message.find("method");
    // A request the client waits for that names no method would otherwise get no answer at all.
    if (!method || !method->stringValue())
        return jsonAnswer(200, rpcError(*id, -32600, "Invalid Request"));
    const std::string& name = *method->stringValue();
    const JSON* params = message.find("params");

    if (name == "initialize") {
        // A known version is echoed and any other gets the first entry: asking for "2024-11-05"
        // returns it, while an unlisted version returns "2025-06-18".
        std::string version(protocolVersions.front());
        if (const JSON* asked = params ? params->find("protocolVersion") : nullptr; asked && asked->stringValue())
            for (auto known : protocolVersions)
                if (*asked->stringValue() == known)
                    version = known;
        return jsonAnswer(200, rpcResult(*id, JSON::object({
            {"protocolVersion", version},
            {"capabilities", JSON::object({{"tools", JSON::object()}})},
            {"serverInfo", JSON::object({{"name", serverInfoName}, {"version", "1"}})},
            {"instructions", instructions},
        })));
    }
    if (name == "ping")
        return jsonAnswer(200, rpcResult(*id, JSON::object()));
    if (name == "tools/list")
        return jsonAnswer(200, rpcResult(*id, JSON::object({{"tools", JSON(listTools())}})));
    if (name == "tools/call") {
        const JSON* toolName = params ? params->find("name") : nullptr;
        if (!toolName || !toolName->stringValue())
            return jsonAnswer(200, rpcError(*id, -32602, "name is required"));
        std::optional<JSON> arguments;
        // params cannot be null here, since a null params leaves toolName null and has already
        // returned above.
        if (const JSON* given = params->find("arguments"))
            arguments = *given;
        return jsonAnswer(200, rpcResult(*id, call(*toolName->stringValue(), arguments)));
    }
    return jsonAnswer(200, rpcError(*id, -32601, "Method not found: " + name));
}

}
