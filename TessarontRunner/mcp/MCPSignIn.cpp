// The MCP OAuth sign-in and token refresh, one step per function.
#include "TessarontRunner/mcp/MCPSignIn.h"

#include "TessarontRunner/connectors/ConnectorSecrets.h"
#include "TessarontRunner/mcp/Loopback.h"
#include "TessarontRunner/connectors/SchemaError.h"
#include "TessarontRunner/mcp/SignInNeeded.h"
#include "foundation/crypto/RandomToken.h"
#include "foundation/crypto/SHA256.h"
#include "foundation/net/BrowserOpener.h"
#include "foundation/net/URLQuery.h"
#include "foundation/net/URLReader.h"
#include "foundation/net/URLRules.h"
#include "foundation/text/UTF8.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>

namespace tessaront {

using namespace MCPSignIn;

namespace {

using Form = std::vector<std::pair<std::string, std::string>>;

// The origin (the one rule of URLRules::origin), path and query of an http or https URL with a
// host.
struct URLPieces {
    std::string origin;
    std::string path;
    // Held without its leading "?", which authorizationURL puts back.
    std::optional<std::string> query;
    bool hasFragment = false;
};

// Spaces, control characters and bytes outside ASCII are refused before parsing, so an accepted
// address can go into a request or an error text without breaking a line. A missing path becomes
// "/", which makes an address with and without the final slash of its root equal.
std::optional<URLPieces> pieces(std::string_view url) {
    std::string text(url);
    for (unsigned char c : text)
        if (c <= 0x20 || c >= 0x7f)
            return std::nullopt;
    auto origin = URLRules::origin(text);
    auto read = readURL(text);
    if (!origin || !read)
        return std::nullopt;
    return URLPieces{*origin, read->path.value_or("/"), read->query, read->hasFragment};
}

std::string originOf(const URLPieces& url) { return url.origin; }

// An address of the sign-in that a code, a client secret or a token will travel to or come from:
// https, or plain http to this computer.
void requireSecure(std::string_view url) {
    if (!URLRules::secretSafeOrigin(url))
        throw SchemaError("The sign-in service gave an address that is not https: " + origin(url).value_or("no address") +
                          ".");
}

// Pairs keep their order and names may repeat; {"a","1"} and {"b","2"} give "a=1&b=2", and an
// empty form gives an empty string.
std::string encodedForm(const Form& form) {
    std::string out;
    for (const auto& [name, value] : form) {
        if (!out.empty())
            out.push_back('&');
        out += URLQuery::percentEncoded(name) + "=" + URLQuery::percentEncoded(value);
    }
    return out;
}

HTTPRequest request(std::string method, std::string url) {
    HTTPRequest result;
    result.method = std::move(method);
    result.url = std::move(url);
    result.timeLimit = requestTimeLimit;
    // A redirect could carry a code, secret or token to an address that requireSecure has not
    // checked.
    result.redirects = Redirects::refuse;
    // 1 MiB (1024 * 1024 bytes), since the answers come from services that the MCP server names.
    result.bodyCap = 1024 * 1024;
    return result;
}

// The pointer leads into value, so it is good only while value lives and is not changed. Null
// covers three cases alike: value is not an object, the key is missing, or the member is not a
// string.
const std::string* stringMember(const JSON& value, std::string_view key) {
    auto object = value.objectValue();
    if (!object)
        return nullptr;
    auto found = object->find(key);
    return found == object->end() ? nullptr : found->second.stringValue();
}

// Both endpoints are needed to complete a sign-in, so metadata without either counts as none and
// the next well-known name gets its turn. A missing registration endpoint is let through here and
// fails later in registerClient.
std::optional<AuthorizationServer> usableServer(const JSON& metadata) {
    auto object = metadata.objectValue();
    if (!object || object->empty())
        return std::nullopt;
    auto authorization = stringMember(metadata, "authorization_endpoint");
    auto token = stringMember(metadata, "token_endpoint");
    if (!authorization || !token)
        return std::nullopt;
    auto registration = stringMember(metadata, "registration_endpoint");
    return AuthorizationServer{*authorization, *token,
                               registration ? std::optional<std::string>(*registration) : std::nullopt};
}

// Compares the whole record and not just the access token, so that a sign-in stored by another
// attempt is recognised by any difference in these fields.
bool sameTokens(const OAuthTokens& a, const OAuthTokens& b) {
    return a.resource == b.resource && a.server == b.server && a.tokenEndpoint == b.tokenEndpoint &&
           a.clientId == b.clientId && a.clientSecret == b.clientSecret && a.accessToken == b.accessToken &&
           a.refreshToken == b.refreshToken && a.expiresAt == b.expiresAt;
}

// Lets one refresh of each connection run at a time in this process.
class RefreshGate {
public:
    static RefreshGate& get() {
        // A function-local static is built once, even when several threads arrive together, so
        // they all share one set of busy ids.
        static RefreshGate gate;
        return gate;
    }

    // Holds a connection's place in m_busy and gives it up in the destructor, so a refresh that
    // throws also lets the next one in. Copying is ruled out because a second destructor would
    // free the id while another refresh might already hold it.
    class Pass {
    public:
        Pass(RefreshGate& gate, std::string id) : m_gate(gate), m_id(std::move(id)) {}
        ~Pass() { m_gate.leave(m_id); }
        Pass(const Pass&) = delete;
        Pass& operator=(const Pass&) = delete;

    private:
        RefreshGate& m_gate;
        std::string m_id;
    };

    // Waits until no other refresh of the connection runs; a stop while waiting throws.
    std::unique_ptr<Pass> enter(std::string_view connectionId, std::stop_token stop) {
        std::unique_lock lock(m_mutex);
        std::string id(connectionId);
        // The wait returns the condition's value, so it is false only if a stop came while the id
        // was still busy. If the id is free, the caller gets in even when a stop has already been
        // requested.
        if (!m_changed.wait(lock, stop, [&] { return !m_busy.contains(id); }))
            throw SchemaError("The sign-in was not renewed: the runner is stopping.");
        m_busy.insert(id);
        return std::make_unique<Pass>(*this, std::move(id));
    }

private:
    void leave(const std::string& id) {
        {
            std::lock_guard lock(m_mutex);
            m_busy.erase(id);
        }
        // Waiters for different connections share this one condition variable. Waking a single one
        // could pick a thread whose id is still busy and leave the right one asleep.
        m_changed.notify_all();
    }

    std::mutex m_mutex;
    std::condition_variable_any m_changed;
    std::set<std::string, std::less<>> m_busy;
};

// Wall-clock time rather than a steady clock, because expiresAt is stored and has to keep its
// meaning after the process restarts.
double nowInMs() {
    return std::chrono::duration<double, std::milli>(std::chrono::system_clock::now().time_since_epoch()).count();
}

}

std::optional<std::string> MCPSignIn::origin(std::string_view url) {
    auto parts = pieces(url);
    if (!parts)
        return std::nullopt;
    return originOf(*parts);
}

// Query and fragment are dropped. A bare "/" is dropped as well, but a longer path stays as
// written: "/mcp/" keeps its last slash and so differs from "/mcp".
std::optional<std::string> MCPSignIn::originPlusPath(std::string_view url) {
    auto parts = pieces(url);
    if (!parts)
        return std::nullopt;
    return originOf(*parts) + (parts->path == "/" ? "" : parts->path);
}

// The well-known part goes between the origin and the path, not after the path. For the path
// "/mcp/" and the name "openid-configuration" the result ends in
// "/.well-known/openid-configuration/mcp"; a root path adds nothing.
std::optional<std::string> MCPSignIn::wellKnownURL(std::string_view url, std::string_view name) {
    auto parts = pieces(url);
    if (!parts)
        return std::nullopt;
    std::string path = parts->path == "/" ? "" : parts->path;
    if (path.ends_with('/'))
        path.pop_back();
    return originOf(*parts) + "/.well-known/" + std::string(name) + path;
}

// The search runs on a lowered copy while the value is cut from the header itself, which keeps its
// case; lowering ASCII leaves the offsets equal. In 'Bearer scope="a b"' the name "scope" gives "a
// b". A quoted empty value is returned as an empty string, which is not the same as a missing
// parameter.
std::optional<std::string> MCPSignIn::challengeParameter(std::string_view header, std::string_view name) {
    std::string lower = asciiLowered(std::string(header));
    std::string wanted = asciiLowered(std::string(name)) + "=";
    for (auto at = lower.find(wanted); at != std::string::npos; at = lower.find(wanted, at + 1)) {
        auto value = header.substr(at + wanted.size());
        if (value.starts_with('"')) {
            auto close = value.find('"', 1);
            if (close != std::string_view::npos)
                return std::string(value.substr(1, close - 1));
        }
        // An unquoted value ends at white space or a comma. If nothing stands before that, the
        // loop goes on to the next occurrence of the name.
        auto end = value.find_first_of(" \t\r\n\f\v,");
        auto token = value.substr(0, end);
        if (!token.empty())
            return std::string(token);
    }
    return std::nullopt;
}

HTTPResponse MCPSignIn::defaultFetch(const HTTPRequest& request, std::stop_token stop) {
    // A sign-in and its refreshes talk to one authorisation server in a row.
    static const HTTPClient client(HTTPClient::Options{Connections::reused, {}});
    HTTPResponse response = client.send(request, stop);
    // Status 0 stands for no answer at all. Thrown here, it cannot be mistaken by the steps below
    // for a status that a server sent.
    if (response.status == 0)
        throw SchemaError("No HTTP answer.");
    return response;
}

// Sends an ordinary initialize message without any key or token, so the answer shows how the
// server treats a client that is not signed in. The fixed id is enough for a single message.
HTTPResponse MCPSignIn::probeSignIn(std::string_view serverURL, const Fetch& fetch, std::stop_token stop) {
    auto probe = request("POST", std::string(serverURL));
    probe.headers.add("Content-Type", "application/json");
    probe.headers.add("Accept", "application/json, text/event-stream");
    probe.body = encodeJSON(JSON::object(
        {{"jsonrpc", "2.0"},
         {"id", 1},
         {"method", "initialize"},
         {"params", JSON::object({{"protocolVersion", "2025-06-18"},
                                  {"capabilities", JSON::object()},
                                  {"clientInfo", JSON::object({{"name", "tessaront-runner"}, {"version", "1"}})}})}}));
    return fetch(probe, stop);
}

bool MCPSignIn::asksForSignIn(std::string_view serverURL, const Fetch& fetch, std::stop_token stop) {
    auto answer = probeSignIn(serverURL, fetch, stop);
    if (answer.status != 401)
        return false;
    // Scheme names ignore case, so "Bearer" and "bearer" both count. A 401 without the header, or
    // with another scheme only, is not taken as a request for this sign-in.
    return asciiLowered(answer.headers.find("WWW-Authenticate").value_or("")).find("bearer") != std::string::npos;
}

JSON MCPSignIn::fetchMetadata(std::string_view url, const Fetch& fetch, std::stop_token stop) {
    auto where = origin(url);
    if (!where)
        throw SchemaError("The sign-in metadata has no address.");
    requireSecure(url);
    auto get = request("GET", std::string(url));
    get.headers.add("Accept", "application/json");
    auto answer = fetch(get, stop);
    if (answer.status < 200 || answer.status > 299)
        throw SchemaError(*where + " answered HTTP " + std::to_string(answer.status) + ".");
    auto value = parseJSON(UTF8::sanitized(answer.body));
    if (!value)
        throw SchemaError("The sign-in metadata is not JSON.");
    return std::move(*value);
}

MCPSignIn::AuthorizationServer MCPSignIn::authorizationServerMetadata(std::string_view issuer, const Fetch& fetch,
                                                                      std::stop_token stop) {
    auto where = origin(issuer);
    if (!where)
        throw SchemaError("The sign-in service has no address.");
    requireSecure(issuer);
    std::optional<AuthorizationServer> server;
    // The OAuth document is tried first, then the OpenID one; the first that names both endpoints
    // wins.
    for (std::string_view name : {"oauth-authorization-server", "openid-configuration"}) {
        try {
            // The dereference holds because wellKnownURL is empty only for an address that origin
            // has already refused above.
            server = usableServer(fetchMetadata(*wellKnownURL(issuer, name), fetch, stop));
        } catch (const std::exception&) {
            // A failed lookup normally just moves on to the next name, but after a stop no further
            // request may be sent.
            if (stop.stop_requested())
                throw;
        }
        if (server)
            break;
    }
    if (!server)
        throw SchemaError(*where + " does not describe its sign-in.");
    // The metadata may name endpoints on other hosts than the issuer, so the check of the issuer
    // says nothing about them.
    requireSecure(server->authorizationEndpoint);
    requireSecure(server->tokenEndpoint);
    if (server->registrationEndpoint)
        requireSecure(*server->registrationEndpoint);
    return *server;
}

MCPSignIn::RegisteredClient MCPSignIn::registerClient(const std::optional<std::string>& registrationEndpoint,
                                                      std::string_view redirectURI, const Fetch& fetch,
                                                      std::stop_token stop) {
    if (!registrationEndpoint || !origin(*registrationEndpoint))
        throw SchemaError("The sign-in service does not let new apps register.");
    requireSecure(*registrationEndpoint);
    auto post = request("POST", *registrationEndpoint);
    post.headers.add("Content-Type", "application/json");
    post.headers.add("Accept", "application/json");
    // "none" asks for a public client, which proves itself with the PKCE verifier instead of a
    // secret. If the service hands out a secret all the same, it is kept and sent with the later
    // token requests.
    post.body = encodeJSON(JSON::object({{"client_name", "Tessaront"},
                                         {"redirect_uris", JSON::array({std::string(redirectURI)})},
                                         {"grant_types", JSON::array({"authorization_code", "refresh_token"})},
                                         {"response_types", JSON::array({"code"})},
                                         {"token_endpoint_auth_method", "none"}}));
    auto answer = fetch(post, stop);
    if (answer.status >= 200 && answer.status <= 299) {
        if (auto value = parseJSON(UTF8::sanitized(answer.body))) {
            if (auto clientId = stringMember(*value, "client_id")) {
                auto secret = stringMember(*value, "client_secret");
                return {*clientId, secret ? std::optional<std::string>(*secret) : std::nullopt};
            }
        }
    }
    // Also reached by a 2xx answer without a string client_id, so the number in the text can be
    // 200.
    throw SchemaError("The sign-in service refused to register Tessaront (" + std::to_string(answer.status) + ").");
}

std::string MCPSignIn::pkceChallenge(std::string_view verifier) {
    auto digest = sha256(verifier);
    // S256 encodes the raw digest bytes, not their hexadecimal text; otherwise the service would
    // compute a different challenge from the verifier.
    return base64URL(std::string_view(reinterpret_cast<const char*>(digest.data()), digest.size()));
}

// An empty result and an exception mean different things to refreshTokens. A 400 or 401, or a 2xx
// without an access token, gives an empty result, and the stored sign-in is dropped. A 503 throws
// instead, so the stored tokens survive an outage and can be tried again.
std::optional<MCPSignIn::TokenAnswer> MCPSignIn::tokenRequest(std::string_view tokenEndpoint, const Form& form,
                                                              const Fetch& fetch, std::stop_token stop) {
    if (!origin(tokenEndpoint))
        throw SchemaError("The sign-in service has no token address.");
    requireSecure(tokenEndpoint);
    auto post = request("POST", std::string(tokenEndpoint));
    post.headers.add("Content-Type", "application/x-www-form-urlencoded");
    post.headers.add("Accept", "application/json");
    post.body = encodedForm(form);
    auto answer = fetch(post, stop);
    if (answer.status == 400 || answer.status == 401)
        return std::nullopt;
    if (answer.status < 200 || answer.status > 299)
        throw SchemaError("The sign-in service answered HTTP " + std::to_string(answer.status) + ".");
    auto value = parseJSON(UTF8::sanitized(answer.body));
    // A non-null accessToken implies that value holds JSON, which the lines below rely on when
    // they dereference it.
    auto accessToken = value ? stringMember(*value, "access_token") : nullptr;
    if (!accessToken)
        return std::nullopt;
    TokenAnswer tokens{*accessToken, std::nullopt, std::nullopt};
    if (auto refresh = stringMember(*value, "refresh_token"))
        tokens.refreshToken = *refresh;
    if (auto expiresIn = value->member("expires_in"); expiresIn && expiresIn->numberValue())
        tokens.expiresIn = *expiresIn->numberValue();
    return tokens;
}

// Keeps a query that the endpoint already has: "a=1" with the added "state=x" becomes
// "?a=1&state=x". A fragment is refused, because a browser does not send that part to the server.
std::string MCPSignIn::authorizationURL(std::string_view authorizationEndpoint, const Form& parameters) {
    auto parts = pieces(authorizationEndpoint);
    if (!parts || parts->hasFragment)
        throw SchemaError("The sign-in service gave an authorization address that cannot be used.");
    std::string base(authorizationEndpoint.substr(0, authorizationEndpoint.find('?')));
    std::string query = parts->query.value_or("");
    std::string added = encodedForm(parameters);
    return base + "?" + query + (query.empty() || added.empty() ? "" : "&") + added;
}

// Goes from the probe to the resource metadata, the sign-in service, the client registration, the
// browser and the token exchange. Each step needs what the one before it found, and any failure
// throws. The store is written only at the very end, so a failed or cancelled attempt leaves an
// earlier sign-in in place.
void MCPSignIn::signIn(std::string_view connectionId, std::string_view serverURL, SecretStore& secrets,
                       const Fetch& fetch, BrowserOpener& browser, MonotonicClock& clock, MonotonicClock::Duration limit,
                       std::stop_token stop) {
    auto serverOrigin = origin(serverURL);
    auto resource = originPlusPath(serverURL);
    if (!serverOrigin || !resource)
        throw SchemaError("Only an MCP server with an address can ask for a sign-in.");

    auto probe = probeSignIn(serverURL, fetch, stop);
    if (probe.status != 401)
        throw SchemaError(*serverOrigin + " does not ask for a sign-in (HTTP " + std::to_string(probe.status) + ").");
    auto challenge = probe.headers.find("WWW-Authenticate").value_or("");

    // The address the server names in its challenge goes first; the well-known address is used
    // only when it names none.
    auto metadataURL = challengeParameter(challenge, "resource_metadata");
    if (!metadataURL)
        metadataURL = wellKnownURL(serverURL, "oauth-protected-resource");
    auto resourceMetadata = fetchMetadata(*metadataURL, fetch, stop);
    std::optional<std::string> issuer;
    // The first string in the list is taken; later services are not tried if it fails.
    if (auto servers = resourceMetadata.member("authorization_servers"); servers && servers->arrayValue())
        for (const auto& server : *servers->arrayValue())
            if (auto text = server.stringValue()) {
                issuer = *text;
                break;
            }
    if (!issuer)
        throw SchemaError("The server names no sign-in service.");
    auto server = authorizationServerMetadata(*issuer, fetch, stop);

    // A scope in the challenge wins, even an empty one. Otherwise every supported scope is asked
    // for, joined by spaces: ["a", "b"] gives "a b". An empty result is left out of the parameters
    // further down.
    auto scope = challengeParameter(challenge, "scope");
    if (!scope) {
        if (auto supported = resourceMetadata.member("scopes_supported"); supported && supported->arrayValue()) {
            std::string joined;
            for (const auto& item : *supported->arrayValue())
                if (auto text = item.stringValue())
                    joined += (joined.empty() ? "" : " ") + *text;
            scope = joined;
        }
    }

    // The verifier stays in this function until the token exchange; the browser's address carries
    // only its hash. The state does travel in that address and ties the callback to this attempt.
    auto verifier = randomToken(32);
    auto state = randomToken(16);
    // Opened before the registration, because the redirect address to be registered contains the
    // listener's port.
    auto loopback = Loopback::open(state);
    // Closed on every way out, so the port never outlives the sign-in.
    struct Closer {
        Loopback& loopback;
        ~Closer() { loopback.close(); }
    } closer{*loopback};

    auto redirectURI = loopback->redirectURI();
    auto client = registerClient(server.registrationEndpoint, redirectURI, fetch, stop);
    Form parameters{{"response_type", "code"},
                    {"client_id", client.clientId},
                    {"redirect_uri", redirectURI},
                    {"code_challenge", pkceChallenge(verifier)},
                    {"code_challenge_method", "S256"},
                    {"state", state},
                    {"resource", *resource}};
    if (scope && !scope->empty())
        parameters.emplace_back("scope", *scope);
    auto address = authorizationURL(server.authorizationEndpoint, parameters);
    requireSecure(address);
    // The listener serves from its opening on, so the browser may come back before the wait.
    browser.open(address);
    auto code = loopback->waitForSignInCode(clock, limit, stop);

    // The redirect address must be the same text as in the authorization request, and the verifier
    // lets the service check the challenge it received there.
    Form exchange{{"grant_type", "authorization_code"}, {"code", code},          {"redirect_uri", redirectURI},
                  {"client_id", client.clientId},       {"code_verifier", verifier}, {"resource", *resource}};
    if (client.clientSecret)
        exchange.emplace_back("client_secret", *client.clientSecret);
    auto tokens = tokenRequest(server.tokenEndpoint, exchange, fetch, stop);
    if (!tokens)
        throw SchemaError("The sign-in service did not give a token.");

    double now = nowInMs();
    // The first member takes the bare origin and the second the address with its path; belongsHere
    // in refreshTokens compares them in that same way.
    OAuthTokens stored{*serverOrigin,        *resource,     server.tokenEndpoint,
                       client.clientId,      client.clientSecret, tokens->accessToken,
                       tokens->refreshToken, std::nullopt};
    // The lifetime arrives in seconds and is stored as a moment in milliseconds: 3600 becomes now
    // + 3600000. Without a lifetime expiresAt stays empty, and refreshTokens treats the token as
    // fresh.
    if (tokens->expiresIn)
        stored.expiresAt = now + *tokens->expiresIn * 1000;
    ConnectorSecrets(secrets).update(connectionId, [&](ConnectorSecret& record) {
        record.origin = *serverOrigin;
        record.oauth = stored;
    });
}

// Returning normally means that the sign-in is still fresh or has been renewed. Renewed tokens go
// only into the store, not into secret, so the caller has to read them from there. SignInNeeded
// means that only a new sign-in helps; other failures leave the stored one as it was.
void MCPSignIn::refreshTokens(std::string_view connectionId, std::string_view serverURL,
                              const std::optional<ConnectorSecret>& secret, SecretStore& secrets, const Fetch& fetch,
                              double nowMs, std::stop_token stop) {
    if (!secret || !secret->oauth)
        throw SignInNeeded();
    auto store = ConnectorSecrets(secrets);
    // Drops the sign-in this attempt read, and only that: one another attempt stored meanwhile
    // is still good.
    auto forget = [&](const OAuthTokens& read) {
        store.update(connectionId, [&](ConnectorSecret& record) {
            if (record.oauth && sameTokens(*record.oauth, read))
                record.oauth.reset();
        });
        // Thrown even when nothing was dropped, so forget does not return. The code after each
        // call relies on this, above all where answer is dereferenced.
        throw SignInNeeded();
    };
    auto serverOrigin = origin(serverURL);
    auto resource = originPlusPath(serverURL);
    // Tokens must not go to a server they were not issued for. A record without a server address
    // is matched by its origin alone.
    auto belongsHere = [&](const OAuthTokens& tokens) {
        return serverOrigin && tokens.resource == *serverOrigin && (!tokens.server || tokens.server == resource);
    };
    // A token stops being fresh refreshWindowMs before it expires, so it is renewed while it still
    // works. One without an expiry counts as fresh.
    auto fresh = [&](const OAuthTokens& tokens) { return !tokens.expiresAt || nowMs < *tokens.expiresAt - refreshWindowMs; };

    OAuthTokens tokens = *secret->oauth;
    if (!belongsHere(tokens))
        forget(tokens);
    if (fresh(tokens))
        return;
    // Unlike forget, this leaves the record in the store.
    if (!tokens.refreshToken)
        throw SignInNeeded();

    // One refresh of a connection at a time, from its check to its write: a service that rotates
    // refresh tokens refuses the second use of one, and that refusal must not wipe the tokens the
    // first refresh stored.
    auto pass = RefreshGate::get().enter(connectionId, stop);
    // Read again inside the gate, because another refresh may have finished while this one waited.
    // If two callers find the same old token, the second sees the first one's new tokens here and
    // returns without a request.
    auto current = store.read(connectionId);
    if (!current || !current->oauth)
        throw SignInNeeded();
    if (!sameTokens(*current->oauth, tokens)) {
        // Refreshed (or replaced) since the caller read it.
        tokens = *current->oauth;
        if (!belongsHere(tokens))
            forget(tokens);
        if (fresh(tokens))
            return;
        if (!tokens.refreshToken)
            throw SignInNeeded();
    }
    Form form{{"grant_type", "refresh_token"},
              {"refresh_token", *tokens.refreshToken},
              {"client_id", tokens.clientId},
              {"resource", *resource}};
    if (tokens.clientSecret)
        form.emplace_back("client_secret", *tokens.clientSecret);
    auto answer = tokenRequest(tokens.tokenEndpoint, form, fetch, stop);
    if (!answer)
        forget(tokens);
    // Starts as a copy, so a service that sends no new refresh token leaves the old one in use.
    OAuthTokens renewed = tokens;
    renewed.accessToken = answer->accessToken;
    if (answer->refreshToken)
        renewed.refreshToken = answer->refreshToken;
    // Replaced even when the answer gives no lifetime; keeping the old moment would make the next
    // call refresh again. nowMs was taken before the request, so the stored expiry errs on the
    // early side.
    renewed.expiresAt = answer->expiresIn ? std::optional<double>(nowMs + *answer->expiresIn * 1000) : std::nullopt;
    // The pass is still held during this write, so the next refresh to enter reads the renewed
    // tokens.
    store.update(connectionId, [&](ConnectorSecret& record) { record.oauth = renewed; });
}

}
