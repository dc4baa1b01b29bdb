#include "TessarontRunner/loop/HTTPRunnerAPI.h"

#include "foundation/net/HTTPClient.h"
#include "foundation/json/JSON.h"
#include "contracts/Records.h"

#include <curl/curl.h>
#include <fmt/format.h>

#include <memory>
#include <utility>

namespace tessaront {

namespace {

struct URLDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

std::optional<std::string> urlPart(CURLU* url, CURLUPart which)
{
    char* part = nullptr;
    if (curl_url_get(url, which, &part, 0) != CURLUE_OK || part == nullptr)
        return std::nullopt;
    std::string text(part);
    curl_free(part);
    return text;
}

std::string lowered(std::string text)
{
    for (auto& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

bool isLoopbackHost(const std::string& host)
{
    if (host == "localhost" || host == "[::1]")
        return true;
    // 127.0.0.0/8, written as four decimal parts.
    if (!host.starts_with("127."))
        return false;
    int dots = 1;
    for (char c : host.substr(4)) {
        if (c == '.')
            ++dots;
        else if (c < '0' || c > '9')
            return false;
    }
    return dots == 3;
}

bool isUnreserved(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

}

HTTPRunnerAPI::HTTPRunnerAPI(std::string_view baseURL, std::string token, const HTTPClient& client)
    : m_token(std::move(token)), m_client(&client)
{
    auto found = origin(baseURL);
    if (!found)
        throw Error("The runner's API address is not an https address (plain http is only for this computer).");
    m_origin = std::move(*found);
}

std::optional<std::string> HTTPRunnerAPI::origin(std::string_view baseURL)
{
    std::unique_ptr<CURLU, URLDeleter> url(curl_url());
    std::string text(baseURL);
    if (!url || curl_url_set(url.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK)
        return std::nullopt;
    auto scheme = urlPart(url.get(), CURLUPART_SCHEME);
    auto host = urlPart(url.get(), CURLUPART_HOST);
    if (!scheme || !host || host->empty())
        return std::nullopt;
    auto lowerScheme = lowered(*scheme);
    auto lowerHost = lowered(*host);
    if (lowerScheme != "https" && !(lowerScheme == "http" && isLoopbackHost(lowerHost)))
        return std::nullopt;
    std::string result = lowerScheme + "://" + lowerHost;
    if (auto port = urlPart(url.get(), CURLUPART_PORT))
        result += ":" + *port;
    return result;
}

std::string HTTPRunnerAPI::pathSegment(std::string_view id)
{
    if (id.empty() || id == "." || id == "..")
        throw Error(fmt::format("The id \"{}\" cannot name a place in the runner's address.", id));
    std::string out;
    out.reserve(id.size());
    for (unsigned char c : id) {
        if (isUnreserved(c))
            out.push_back(static_cast<char>(c));
        else
            out += fmt::format("%{:02X}", c);
    }
    return out;
}

std::string HTTPRunnerAPI::post(const std::string& path, std::string body, std::stop_token stop) const
{
    HTTPRequest request;
    request.method = "POST";
    request.url = m_origin + path;
    request.headers.set("Authorization", "Bearer " + m_token);
    request.headers.set("Content-Type", "application/json");
    request.body = std::move(body);
    request.timeLimit = callTimeLimit;
    request.redirects = Redirects::refuse;
    auto response = m_client->send(request, stop);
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
