// ApiClient: the application's one client of the cloud service's HTTP API. It joins the path to
// the base URL, adds the signed-in user's ID token and the JSON headers, and repeats a call once
// with a freshly issued token after HTTP 401. It knows nothing of JSON or endpoints.
#pragma once

#include "TessarontKit/frame/Cancellation.h"
#include "TessarontKit/service/ApiError.h"
#include "TessarontKit/service/Transport.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tessaront {

// Whether the token source may hand out its cached token or must have a new one issued.
enum class TokenRefresh { cached, forced };

// The user's ID token; none when nobody is signed in. Called on worker threads, possibly on
// several at once. Its failures pass through the client unchanged.
using TokenSource = std::function<std::optional<std::string>(TokenRefresh, const CancellationToken& cancel)>;

// An immutable value, copied freely and used from any thread.
class ApiClient {
public:
    // Each attempt's time limit.
    static constexpr std::chrono::seconds attemptLimit{30};

    ApiClient(std::string baseURL, std::shared_ptr<Transport> transport, TokenSource token);

    // Sends method to path ("/v1/...", ids already encoded) with the optional JSON body and the
    // user's token; returns the body of a 2xx answer. Throws ApiError (signedOut before anything
    // is sent when there is no token), or the token source's or transport's failure unchanged.
    std::string send(std::string_view method, std::string_view path, std::optional<std::string> body = std::nullopt,
                     const CancellationToken& cancel = {}) const;
    // The same without a token, an Authorization header or a repeat (401 is an http error).
    std::string sendUnauthenticated(std::string_view method, std::string_view path,
                                    std::optional<std::string> body = std::nullopt,
                                    const CancellationToken& cancel = {}) const;

    const std::string& baseURL() const { return m_baseURL; }

private:
    HTTPRequest request(std::string_view method, std::string_view path, const std::optional<std::string>& body,
                        const std::optional<std::string>& token) const;

    std::string m_baseURL;
    std::shared_ptr<Transport> m_transport;
    TokenSource m_token;
};

// The built-in API base URL of the cloud service.
inline constexpr std::string_view defaultAPIBaseURL = "https://api.tessaront.valdimor.org";

// The API base URL from the property file (share/tessaront/Info.json, key "TessarontAPIURL"):
// its value when it is a string that is an https URL, or an http URL of a loopback host (an ID
// token never travels in clear to another host); the built-in default otherwise, also when the
// file is missing or is no JSON object.
std::string apiBaseURL(const std::filesystem::path& infoFile);
// The same for the property file among the running program's resources.
std::string apiBaseURL();
// The same rule for the property file's text.
std::string apiBaseURLFromInfo(std::string_view infoText);

}
