/*
 * Turns a method, a path and an optional body into an HTTP exchange with the service, and finds
 * the base URL those calls start from. Both send functions build their request in request() and
 * share one success test, so they differ only in the token and the repeat after 401. The
 * apiBaseURL functions narrow from resource folder to file to text, and each falls back to the
 * built-in default when its step yields nothing.
 */
#include "TessarontKit/service/ApiClient.h"

#include "TessarontKit/service/URLText.h"
#include "foundation/files/Resources.h"
#include "foundation/json/JSON.h"
#include "foundation/net/PlainURL.h"

#include <fstream>
#include <iterator>

namespace tessaront {

ApiClient::ApiClient(std::string baseURL, std::shared_ptr<Transport> transport, TokenSource token)
    : m_baseURL(std::move(baseURL)), m_transport(std::move(transport)), m_token(std::move(token)) {}

HTTPRequest ApiClient::request(std::string_view method, std::string_view path, const std::optional<std::string>& body,
                               const std::optional<std::string>& token) const {
    std::string url = m_baseURL;
    while (!url.empty() && url.back() == '/')
        url.pop_back();
    url += path;
    if (!URLText::parse(url))
        throw ApiError::badPath(std::string(path));
    HTTPRequest request;
    request.method = std::string(method);
    request.url = std::move(url);
    request.timeLimit = attemptLimit;
    // With redirects refused, the bearer token goes only to the address built here. A 3xx answer
    // is outside the success range and ends as an http error.
    request.redirects = Redirects::refuse;
    if (token)
        request.headers.add("Authorization", "Bearer " + *token);
    request.headers.add("Accept", "application/json");
    if (body) {
        request.body = *body;
        request.headers.add("Content-Type", "application/json");
    }
    return request;
}

namespace {

bool succeeded(long status) { return status >= 200 && status <= 299; }

}

std::string ApiClient::send(std::string_view method, std::string_view path, std::optional<std::string> body,
                            const CancellationToken& cancel) const {
    auto token = m_token(TokenRefresh::cached, cancel);
    if (!token)
        throw ApiError::signedOut();
    // body is only read here, not moved, because the repeat below may need it again.
    auto answer = m_transport->send(request(method, path, body, token), cancel.stopToken());
    // At most two attempts are made, each under its own time limit. The request is rebuilt for the
    // second, since the token sits in its headers. A second 401 means signed out, while another
    // failing status, such as 500 after the refresh, is reported as http below.
    if (answer.status == 401) {
        auto fresh = m_token(TokenRefresh::forced, cancel);
        if (!fresh)
            throw ApiError::signedOut();
        answer = m_transport->send(request(method, path, body, fresh), cancel.stopToken());
        if (answer.status == 401)
            throw ApiError::signedOut();
    }
    if (!succeeded(answer.status))
        throw ApiError::http(answer.status, std::move(answer.body));
    return std::move(answer.body);
}

std::string ApiClient::sendUnauthenticated(std::string_view method, std::string_view path,
                                           std::optional<std::string> body, const CancellationToken& cancel) const {
    auto answer = m_transport->send(request(method, path, body, std::nullopt), cancel.stopToken());
    if (!succeeded(answer.status))
        throw ApiError::http(answer.status, std::move(answer.body));
    return std::move(answer.body);
}

std::string apiBaseURLFromInfo(std::string_view infoText) {
    auto info = parseJSON(infoText);
    if (!info)
        return std::string(defaultAPIBaseURL);
    // A missing key and a value that is not a string are treated alike: the default applies.
    auto value = info->member("TessarontAPIURL");
    if (!value || !value->stringValue())
        return std::string(defaultAPIBaseURL);
    const std::string& text = *value->stringValue();
    // Read without libcurl: the setting is read on the way to the first screen.
    if (!PlainURL::secretSafe(text))
        return std::string(defaultAPIBaseURL);
    return text;
}

std::string apiBaseURL() {
    auto folder = Resources::folder();
    return folder ? apiBaseURL(*folder / "Info.json") : std::string(defaultAPIBaseURL);
}

std::string apiBaseURL(const std::filesystem::path& infoFile) {
    std::ifstream file(infoFile, std::ios::binary);
    if (!file)
        return std::string(defaultAPIBaseURL);
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return apiBaseURLFromInfo(text);
}

}
