// HTTPRunnerAPI: the runner's calls over HTTP, each a POST under "/v1/runner/" with the runner
// token as bearer, over connections kept open between calls.
#pragma once

#include "TessarontRunner/loop/RunnerAPI.h"
#include "foundation/net/HTTPClient.h"

#include <chrono>
#include <string>
#include <string_view>

namespace tessaront {

class HTTPRunnerAPI final : public RunnerAPI {
public:
    // Every request's time limit.
    static constexpr auto callTimeLimit = std::chrono::seconds(30);

    // baseURL is the cloud's API address; only its scheme, host and port are used. Throws
    // RunnerAPIError::insecureAddress (see apiOrigin). The calls go as client sends them, but
    // always over reused connections (client's own pool when it keeps one): a tick's heartbeat,
    // claim and listing, and every job's progress and result, would otherwise each pay a new
    // TLS handshake.
    HTTPRunnerAPI(std::string_view baseURL, std::string token, const HTTPClient& client);

    // "scheme://host[:port]" of the cloud's API address. Throws RunnerAPIError::insecureAddress
    // when it is no http or https URL with a host, or plain http to a host other than loopback:
    // the token and the pairing code must not travel in the clear.
    static std::string apiOrigin(std::string_view baseURL);
    // A runner call without its bearer: body posted as JSON to path under origin, within
    // callTimeLimit, never redirected (what it carries may be a secret).
    static HTTPRequest request(const std::string& origin, std::string_view path, std::string body);

    PauseState heartbeat(const Heartbeat& heartbeat, std::stop_token stop) override;
    ClaimJobResponse claim(std::stop_token stop) override;
    void result(std::string_view jobId, const JSON& result, std::stop_token stop) override;
    PendingConnectorList connectors(std::stop_token stop) override;
    void tools(std::string_view projectId, std::string_view connectorId, const ConnectorDiscovery& discovery,
               std::stop_token stop) override;
    bool progress(std::string_view jobId, const JobProgress& progress, std::stop_token stop) override;

private:
    // Posts body to path; returns the answer's body ("{}" for 204 or an empty body).
    std::string post(const std::string& path, std::string body, std::stop_token stop) const;

    std::string m_origin;
    std::string m_token;
    HTTPClient m_client;
};

}
