// LocalGuardProxy: the tool guard of one job. It opens the job's connections, serves their tools
// under names of its own on a local HTTP endpoint, and decides every call: allowed calls are
// counted and forwarded, held calls are kept for the job's result, refused calls are answered.
#pragma once

#include "TessarontRunner/guard/GuardProxy.h"
#include "TessarontRunner/guard/LocalHTTPServer.h"
#include "TessarontRunner/guard/Upstream.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <stop_token>
#include <string>
#include <vector>

namespace tessaront {

// Lives behind a shared_ptr: its server holds it weakly and answers 503 once it is gone. Its state
// sits under one mutex, never held while an upstream or the usage file works.
class LocalGuardProxy final : public GuardProxy, public std::enable_shared_from_this<LocalGuardProxy> {
public:
    // One offered tool.
    struct Served {
        std::string name;
        JobConnector connector;
        ToolDescriptor tool;
        std::shared_ptr<const Upstream> upstream;
    };

    static constexpr std::size_t mostHeld = 5;
    static constexpr std::string_view serverInfoName = "tessaront-guard";
    static constexpr std::string_view instructions =
        "Tools of the project's connections. Every call goes through the person's guard: a held call becomes an "
        "escalation for the person; do not try to get around it.";

    // Draws the token and keeps the approvals; opens nothing. Throws SchemaError when the system
    // gives no random bytes.
    static std::shared_ptr<LocalGuardProxy> make(std::vector<JobConnector> connectors,
                                                 const std::vector<ApprovedToolCall>& approvedCalls,
                                                 std::shared_ptr<UsageCounter> usage, UpstreamOpener open,
                                                 LocalHTTPLimits limits = {});
    // The maker the job executor uses.
    static GuardProxy::Maker maker(LocalHTTPLimits limits = {});

    ~LocalGuardProxy() override;

    const std::string& token() const override { return m_token; }
    std::string start() override;
    Summary stop() override;

    // The entries of "tools/list": every served tool whose effective mode is not blocked.
    JSON::Array listTools() const;
    // One guarded call; never throws.
    JSON call(const std::string& name, const std::optional<JSON>& arguments);
    // One HTTP request of the endpoint; never throws.
    LocalHTTPResponse handle(const LocalHTTPRequest& request);
    // The answer that refuses a request from its head alone (an Origin header, a missing or wrong
    // token, another method or path), or none; the server asks it before reading any body, so a
    // peer without the token holds nothing while it sends one slowly. Never throws.
    std::optional<LocalHTTPResponse> checkHead(const LocalHTTPRequest& head) const;

    // The server name made from a connection's name: lower case, runs of other characters as one
    // "_", at most 24 characters, "connection" when nothing is left.
    static std::string serverName(std::string_view connectionName);
    // The served name of a tool: server name, "__", the tool's name with every character outside
    // A-Z, a-z, 0-9, "_" and "-" as "_", cut to 64 UTF-16 code units.
    static std::string servedName(std::string_view server, std::string_view toolName);
    // The key that ties a call to an approval: connection id, U+0000, tool, U+0000, arguments hash.
    static std::string callKey(std::string_view connectorId, std::string_view tool, std::string_view hash);

private:
    struct Private {};

public:
    LocalGuardProxy(Private, std::string token, std::vector<JobConnector> connectors,
                    const std::vector<ApprovedToolCall>& approvedCalls, std::shared_ptr<UsageCounter> usage,
                    UpstreamOpener open, LocalHTTPLimits limits);

private:
    LocalHTTPResponse handleRPC(const JSON& message);
    Summary summary() const;

    const std::string m_token;
    const std::vector<JobConnector> m_connectors;
    const UpstreamOpener m_open;
    const std::shared_ptr<UsageCounter> m_usage;
    const LocalHTTPLimits m_limits;

    // Taken before m_mutex when both are held.
    std::mutex m_limitMutex;
    mutable std::mutex m_mutex;
    std::map<std::string, std::shared_ptr<const Served>, std::less<>> m_served;
    std::vector<std::string> m_order;
    std::vector<std::shared_ptr<const Upstream>> m_upstreams;
    std::set<std::string, std::less<>> m_approvals;
    std::map<std::string, Held, std::less<>> m_held;
    std::vector<std::string> m_heldOrder;
    std::int64_t m_refusals = 0;
    std::vector<std::string> m_unavailable;
    // Stopped by stop(): every upstream call takes its token.
    std::stop_source m_stopCalls;
    std::unique_ptr<LocalHTTPServer> m_server;
};

}
