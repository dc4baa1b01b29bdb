#include "TessarontRunner/loop/HTTPRunnerAPI.h"

#include "contracts/Records.h"
#include "foundation/json/JSON.h"
#include "foundation/net/URLRules.h"

#include <utility>

namespace tessaront {

namespace {

std::string pathSegment(std::string_view id)
{
    auto segment = URLRules::pathSegment(id);
    if (!segment)
        throw RunnerAPIError::unusableId(id);
    return std::move(*segment);
}

}

HTTPRunnerAPI::HTTPRunnerAPI(std::string_view baseURL, std::string token, const HTTPClient& client)
    : m_origin(apiOrigin(baseURL)), m_token(std::move(token)), m_client(client.reusingConnections())
{
}

std::string HTTPRunnerAPI::apiOrigin(std::string_view baseURL)
{
    auto origin = URLRules::secretSafeOrigin(baseURL);
    if (!origin)
        throw RunnerAPIError::insecureAddress();
    return std::move(*origin);
}

HTTPRequest HTTPRunnerAPI::request(const std::string& origin, std::string_view path, std::string body)
{
    HTTPRequest request;
    request.method = "POST";
    request.url = origin + std::string(path);
    request.headers.set("Content-Type", "application/json");
    request.body = std::move(body);
    request.timeLimit = callTimeLimit;
    request.redirects = Redirects::refuse;
    return request;
}

std::string HTTPRunnerAPI::post(const std::string& path, std::string body, std::stop_token stop) const
{
    auto call = request(m_origin, path, std::move(body));
    call.headers.set("Authorization", "Bearer " + m_token);
    auto response = m_client.send(call, stop);
    if (response.status == 401)
        throw RunnerAPIError::unauthorized();
    if (response.status < 200 || response.status > 299)
        throw RunnerAPIError::http(path, static_cast<int>(response.status));
    if (response.status == 204 || response.body.empty())
        return "{}";
    return std::move(response.body);
}

PauseState HTTPRunnerAPI::heartbeat(const Heartbeat& heartbeat, std::stop_token stop)
{
    return decode<PauseState>(post("/v1/runner/heartbeat", encode(heartbeat), stop));
}

ClaimJobResponse HTTPRunnerAPI::claim(std::stop_token stop)
{
    return decode<ClaimJobResponse>(post("/v1/runner/jobs/claim", "{}", stop));
}

void HTTPRunnerAPI::result(std::string_view jobId, const JSON& result, std::stop_token stop)
{
    post("/v1/runner/jobs/" + pathSegment(jobId) + "/result", encodeJSON(result), stop);
}

PendingConnectorList HTTPRunnerAPI::connectors(std::stop_token stop)
{
    return decode<PendingConnectorList>(post("/v1/runner/connectors", "{}", stop));
}

void HTTPRunnerAPI::tools(std::string_view projectId, std::string_view connectorId, const ConnectorDiscovery& discovery,
                          std::stop_token stop)
{
    post("/v1/runner/projects/" + pathSegment(projectId) + "/connectors/" + pathSegment(connectorId) + "/tools",
         encode(discovery), stop);
}

bool HTTPRunnerAPI::progress(std::string_view jobId, const JobProgress& progress, std::stop_token stop)
{
    try {
        post("/v1/runner/jobs/" + pathSegment(jobId) + "/progress", encode(progress), stop);
        return false;
    } catch (const RunnerAPIError& error) {
        if (error.kind() == RunnerAPIError::Kind::http && (error.status() == 404 || error.status() == 409))
            return true;
        throw;
    }
}

}
