// RunnerAPI: the runner's six calls to the cloud service, and RunnerAPIError, the two failures
// of those calls that the runner reacts to.
#pragma once

#include "foundation/Error.h"

#include <stop_token>
#include <string>
#include <string_view>

namespace tessaront {

class JSON;
struct ClaimJobResponse;
struct ConnectorDiscovery;
struct Heartbeat;
struct JobProgress;
struct PauseState;
struct PendingConnectorList;

// A call answered with a status the runner acts on.
class RunnerAPIError : public Error {
public:
    enum class Kind { http, unauthorized, insecureAddress, unusableId };

    // Any status outside 200 to 299 but 401; the text names the path and the status, never a body.
    static RunnerAPIError http(std::string path, int status);
    // HTTP 401: the cloud no longer knows this runner.
    static RunnerAPIError unauthorized();
    // The API address is neither https nor plain http to this computer, so the token would
    // travel in the clear; nothing was sent.
    static RunnerAPIError insecureAddress();
    // An id that cannot be one path segment (empty, "." or ".."); nothing was sent.
    static RunnerAPIError unusableId(std::string_view id);

    Kind kind() const noexcept { return m_kind; }
    // For http: the path that was called and the status it answered.
    const std::string& path() const noexcept { return m_path; }
    int status() const noexcept { return m_status; }

    std::string_view typeName() const noexcept override { return "RunnerAPIError"; }

    // Same kind, and for http the same path and status.
    friend bool operator==(const RunnerAPIError& a, const RunnerAPIError& b)
    {
        return a.m_kind == b.m_kind && (a.m_kind != Kind::http || (a.m_path == b.m_path && a.m_status == b.m_status));
    }

private:
    RunnerAPIError(Kind kind, std::string message, std::string path, int status);

    Kind m_kind;
    std::string m_path;
    int m_status;
};

// The runner's calls, each authorised as this runner. Every call blocks until answered and fails
// with RunnerAPIError for a status it does not accept, with HTTPError when no answer came (a stop
// request ends a call under way that way), and with RecordError when the answer does not read.
// Safe to use from several threads at once.
class RunnerAPI {
public:
    virtual ~RunnerAPI() = default;

    // Tells the cloud this runner is alive; answers whether it is paused.
    virtual PauseState heartbeat(const Heartbeat& heartbeat, std::stop_token stop) = 0;
    // Takes the next waiting job, if any.
    virtual ClaimJobResponse claim(std::stop_token stop) = 0;
    // Posts a job's result body.
    virtual void result(std::string_view jobId, const JSON& result, std::stop_token stop) = 0;
    // The connections that wait for their tools to be listed.
    virtual PendingConnectorList connectors(std::stop_token stop) = 0;
    // Posts the tools found for one connection.
    virtual void tools(std::string_view projectId, std::string_view connectorId, const ConnectorDiscovery& discovery,
                       std::stop_token stop) = 0;
    // Posts a job's progress step. Returns true when the cloud no longer knows the job (HTTP 404
    // or 409), which is no failure.
    virtual bool progress(std::string_view jobId, const JobProgress& progress, std::stop_token stop) = 0;
};

}
