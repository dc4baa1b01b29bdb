// MCPSignIn: the OAuth sign-in of this computer to an MCP server reached over HTTP (protected
// resource and authorization server metadata, dynamic client registration, the authorization code
// with PKCE S256 and a loopback redirect, resource indicators), and the refresh that keeps its
// tokens fresh. The tokens stay in the connection's secret record and never go to the cloud.
#pragma once

#include "TessarontRunner/connectors/ConnectorSecrets.h"
#include "foundation/json/JSON.h"
#include "foundation/net/HTTPClient.h"
#include "foundation/time/MonotonicClock.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tessaront {

class BrowserOpener;
class SecretStore;

namespace MCPSignIn {

// Every HTTP exchange of a sign-in and a refresh. Transport failures are thrown. Every request
// built here refuses redirects, which the fetch must honour: their bodies and answers carry codes,
// client secrets and tokens.
using Fetch = std::function<HTTPResponse(const HTTPRequest&, std::stop_token)>;

// How long a request of the sign-in may take.
inline constexpr std::chrono::seconds requestTimeLimit{20};
// A token expiring within this many milliseconds is refreshed before use.
inline constexpr double refreshWindowMs = 60'000;

// The sign-in's metadata and endpoints as the authorization server describes them.
struct AuthorizationServer {
    std::string authorizationEndpoint;
    std::string tokenEndpoint;
    std::optional<std::string> registrationEndpoint;
};

struct RegisteredClient {
    std::string clientId;
    std::optional<std::string> clientSecret;
};

struct TokenAnswer {
    std::string accessToken;
    std::optional<std::string> refreshToken;
    std::optional<double> expiresIn; // seconds
};

// Signs in to the MCP server at serverURL through the user's browser and stores the tokens in
// the connection's secret record (keeping its other fields, binding it to the server's origin).
// browser is handed the authorization address (https, or http to this computer); the wait for
// the browser to come back lasts at most limit on clock. Throws SchemaError in the sign-in's
// words, SignInNeeded never; the fetch's and the store's failures pass through.
void signIn(std::string_view connectionId, std::string_view serverURL, SecretStore& secrets, const Fetch& fetch,
            BrowserOpener& browser, MonotonicClock& clock, MonotonicClock::Duration limit, std::stop_token stop = {});

// Refreshes the stored tokens of secret when they expire within the refresh window of nowMs
// (wall-clock milliseconds since 1970) and writes them to the store; returns without a request
// otherwise. Refreshes of one connection run one at a time, each reading the record again first:
// when another has renewed it meanwhile, nothing is asked. Throws SignInNeeded when there is no
// sign-in, it belongs to another address, or it can no longer be refreshed (the sign-in this call
// read is then removed, never one stored since); the fetch's and the store's failures pass
// through and leave the record as it was.
void refreshTokens(std::string_view connectionId, std::string_view serverURL, const std::optional<ConnectorSecret>& secret,
                   SecretStore& secrets, const Fetch& fetch, double nowMs, std::stop_token stop = {});

// Whether the server answers the unauthenticated probe with 401 and a bearer challenge.
bool asksForSignIn(std::string_view serverURL, const Fetch& fetch, std::stop_token stop = {});

// The unauthenticated MCP initialize request to serverURL and its answer.
HTTPResponse probeSignIn(std::string_view serverURL, const Fetch& fetch, std::stop_token stop = {});

// The steps of the sign-in, each with its own failure texts.

// Lower-case scheme and host, and the port unless it is the scheme's default; none for a text
// that is no http or https URL with a host.
std::optional<std::string> origin(std::string_view url);
// The origin followed by the path, a path of "/" counting as empty.
std::optional<std::string> originPlusPath(std::string_view url);
// origin + "/.well-known/" + name + the path ("/" as empty, one trailing "/" removed).
std::optional<std::string> wellKnownURL(std::string_view url, std::string_view name);
// The value of the first parameter name="..." or name=token in a WWW-Authenticate value, the
// name in any case.
std::optional<std::string> challengeParameter(std::string_view header, std::string_view name);
JSON fetchMetadata(std::string_view url, const Fetch& fetch, std::stop_token stop = {});
AuthorizationServer authorizationServerMetadata(std::string_view issuer, const Fetch& fetch, std::stop_token stop = {});
RegisteredClient registerClient(const std::optional<std::string>& registrationEndpoint, std::string_view redirectURI,
                                const Fetch& fetch, std::stop_token stop = {});
// The S256 challenge of a PKCE verifier.
std::string pkceChallenge(std::string_view verifier);
// The token endpoint's tokens; none for HTTP 400 or 401 or an answer without an access token.
std::optional<TokenAnswer> tokenRequest(std::string_view tokenEndpoint,
                                        const std::vector<std::pair<std::string, std::string>>& form,
                                        const Fetch& fetch, std::stop_token stop = {});
// The authorization address: the endpoint's own query first, then the sign-in's parameters.
std::string authorizationURL(std::string_view authorizationEndpoint,
                             const std::vector<std::pair<std::string, std::string>>& parameters);

// The fetch used when the caller has none: the one HTTP client, as the request asks.
HTTPResponse defaultFetch(const HTTPRequest& request, std::stop_token stop);

}

}
