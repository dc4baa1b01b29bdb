/*
 * Speaks the Google Identity Toolkit and secure token protocols: each public operation encodes a
 * request record, posts it through call() and reads the answer. call() returns the body of a
 * status 200 and turns everything else into AccountServiceError, except a cancellation, which
 * leaves as CancelledError. Sign-in, sign-up and password answers go through tokensOf(), which
 * also finds refusals inside a successful answer; refresh() decodes its own format. The client
 * keeps no tokens, so callers pass them in and store what comes back.
 */
#include "TessarontKit/account/AccountServiceClient.h"

#include "TessarontKit/account/SignInError.h"
#include "TessarontKit/service/URLText.h"
#include "contracts/RecordCoding.h"

namespace tessaront {

namespace {

// Both limits apply to each request built by postWithSecret(): 30 seconds, and 1 MiB (1,048,576
// bytes) of answer.
constexpr std::chrono::seconds callLimit{30};
constexpr std::size_t answerCap = 1024 * 1024;

// The body of both signInWithPassword and signUp. returnSecureToken stays true because tokensOf()
// rejects an answer without tokens.
struct PasswordRequest {
    std::string email;
    std::string password;
    bool returnSecureToken = true;
    static constexpr auto fields() {
        return std::tuple{field("email", &PasswordRequest::email), field("password", &PasswordRequest::password),
                          field("returnSecureToken", &PasswordRequest::returnSecureToken)};
    }
};

// Everything is optional because an answer with status 200 may carry errorMessage or
// needConfirmation in place of tokens; tokensOf() decides what has to be there.
struct TokenAnswer {
    std::optional<std::string> localId;
    std::optional<std::string> idToken;
    std::optional<std::string> refreshToken;
    // The service sends the lifetime as decimal text, such as "3600"; secondsOf() converts it.
    std::optional<std::string> expiresIn;
    std::optional<bool> needConfirmation;
    std::optional<std::string> errorMessage;
    static constexpr auto fields() {
        return std::tuple{field("localId", &TokenAnswer::localId), field("idToken", &TokenAnswer::idToken),
                          field("refreshToken", &TokenAnswer::refreshToken), field("expiresIn", &TokenAnswer::expiresIn),
                          field("needConfirmation", &TokenAnswer::needConfirmation),
                          field("errorMessage", &TokenAnswer::errorMessage)};
    }
};

struct IdpRequest {
    std::string postBody;
    std::string requestUri;
    bool returnSecureToken = true;
    bool returnIdpCredential = true;
    // The ID token of a signed-in account links the credential to that account; without it the
    // request is a plain sign-in.
    std::optional<std::string> idToken;
    static constexpr auto fields() {
        return std::tuple{field("postBody", &IdpRequest::postBody), field("requestUri", &IdpRequest::requestUri),
                          field("returnSecureToken", &IdpRequest::returnSecureToken),
                          field("returnIdpCredential", &IdpRequest::returnIdpCredential),
                          field("idToken", &IdpRequest::idToken)};
    }
};

struct IdTokenRequest {
    std::string idToken;
    static constexpr auto fields() { return std::tuple{field("idToken", &IdTokenRequest::idToken)}; }
};

struct ProviderInfo {
    std::optional<std::string> providerId;
    static constexpr auto fields() { return std::tuple{field("providerId", &ProviderInfo::providerId)}; }
};

// localId is the one field that is not optional. An account may have no email, and lookup() reads
// an absent disabled as false.
struct UserRecord {
    std::string localId;
    std::optional<std::string> email;
    std::optional<std::vector<ProviderInfo>> providerUserInfo;
    std::optional<bool> disabled;
    static constexpr auto fields() {
        return std::tuple{field("localId", &UserRecord::localId), field("email", &UserRecord::email),
                          field("providerUserInfo", &UserRecord::providerUserInfo),
                          field("disabled", &UserRecord::disabled)};
    }
};

struct LookupAnswer {
    std::optional<std::vector<UserRecord>> users;
    static constexpr auto fields() { return std::tuple{field("users", &LookupAnswer::users)}; }
};

// Shared by deleteProvider() and setPassword(), which fill different optional fields. Both
// initialise it by position, so a change in the order of the fields has to be made there too.
struct UpdateRequest {
    std::string idToken;
    std::optional<std::string> email;
    std::optional<std::string> password;
    std::optional<std::vector<std::string>> deleteProvider;
    bool returnSecureToken = true;
    static constexpr auto fields() {
        return std::tuple{field("idToken", &UpdateRequest::idToken), field("email", &UpdateRequest::email),
                          field("password", &UpdateRequest::password),
                          field("deleteProvider", &UpdateRequest::deleteProvider),
                          field("returnSecureToken", &UpdateRequest::returnSecureToken)};
    }
};

struct OobRequest {
    std::string requestType;
    std::string idToken;
    std::string newEmail;
    static constexpr auto fields() {
        return std::tuple{field("requestType", &OobRequest::requestType), field("idToken", &OobRequest::idToken),
                          field("newEmail", &OobRequest::newEmail)};
    }
};

// The token endpoint uses names with underscores, unlike TokenAnswer, so tokensOf() cannot read
// this answer. The member names follow the names on the wire.
struct RefreshAnswer {
    std::string id_token;
    std::string refresh_token;
    std::string expires_in;
    std::string user_id;
    static constexpr auto fields() {
        return std::tuple{field("id_token", &RefreshAnswer::id_token), field("refresh_token", &RefreshAnswer::refresh_token),
                          field("expires_in", &RefreshAnswer::expires_in), field("user_id", &RefreshAnswer::user_id)};
    }
};

struct ErrorDetail {
    std::optional<std::string> message;
    static constexpr auto fields() { return std::tuple{field("message", &ErrorDetail::message)}; }
};
// Optional at both levels, so that call() can fall back to the HTTP status when an error body
// names no message.
struct ErrorAnswer {
    std::optional<ErrorDetail> error;
    static constexpr auto fields() { return std::tuple{field("error", &ErrorAnswer::error)}; }
};

// The leading error word only: details may quote a token.
std::string serviceWordOf(std::string_view message) {
    // The first character other than a capital letter or underscore ends the word: "WEAK_PASSWORD
    // : Password should be longer" gives "WEAK_PASSWORD". Without such a character the whole
    // message is the word, and a message starting with a small letter gives an empty one.
    return std::string(message.substr(0, message.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ_")));
}

// An empty word is reported as "UNKNOWN", so the error's text does not end in empty brackets.
[[noreturn]] void failWith(std::string_view message) {
    auto word = serviceWordOf(message);
    throw AccountServiceError(accountErrorCode(word), word.empty() ? "UNKNOWN" : word);
}

[[noreturn]] void failMalformed() { throw AccountServiceError(std::nullopt, "MALFORMED_ANSWER"); }

// Absent text, text without a leading number and a number too large for stoll give 0, so an odd
// lifetime does not spoil an otherwise good sign-in. stoll stops at the first character that is no
// digit: "3600s" gives 3600.
std::chrono::seconds secondsOf(const std::optional<std::string>& text) {
    if (!text)
        return std::chrono::seconds(0);
    try {
        return std::chrono::seconds(std::stoll(*text));
    } catch (const std::exception&) {
        return std::chrono::seconds(0);
    }
}

// The order of the checks matters: errorMessage and needConfirmation come before the test for
// missing tokens, since an answer carrying either may lack tokens and would otherwise be reported
// as malformed.
AccountTokens tokensOf(const std::string& body) {
    TokenAnswer answer;
    try {
        answer = decode<TokenAnswer>(body);
    } catch (const RecordError&) {
        failMalformed();
    }
    if (answer.errorMessage)
        failWith(*answer.errorMessage);
    // The credential's email belongs to an account that uses another sign-in method, so the caller
    // gets a code it can tell apart from a plain refusal.
    if (answer.needConfirmation.value_or(false))
        throw AccountServiceError(AccountErrorCode::accountExistsWithDifferentCredential, "NEED_CONFIRMATION");
    if (!answer.localId || !answer.idToken || !answer.refreshToken)
        failMalformed();
    // The first three values are all strings, so a swapped order would still compile; refresh()
    // fills the same record in the same order.
    return AccountTokens{*answer.localId, *answer.idToken, *answer.refreshToken, secondsOf(answer.expiresIn)};
}

}

// An empty code compares unequal to networkError and so gets the refusal text. The base is
// initialised before the members, so serviceWord is still whole when the text is built and is
// moved only afterwards.
AccountServiceError::AccountServiceError(std::optional<int> code, std::string serviceWord)
    : Error(code == AccountErrorCode::networkError ? "The account service could not be reached."
                                                   : "The account service refused the request (" + serviceWord + ")."),
      m_code(code), m_word(std::move(serviceWord)) {}

AccountServiceClient::AccountServiceClient(AccountServiceConfig config, std::shared_ptr<Transport> transport)
    : m_config(std::move(config)), m_transport(std::move(transport)) {}

// For the method "lookup" the base is followed by "/accounts:lookup?key=" and the API key, encoded
// so that reserved characters in it cannot break up the query.
std::string AccountServiceClient::identity(std::string_view method) const {
    return m_config.identityToolkitBase + "/accounts:" + std::string(method) + "?key=" +
           URLText::encodeQueryComponent(m_config.apiKey);
}

HTTPResponse postWithSecret(Transport& transport, std::string url, std::string body, std::string_view contentType,
                            const CancellationToken& cancel) {
    HTTPRequest request;
    request.method = "POST";
    request.url = std::move(url);
    request.body = std::move(body);
    request.headers.add("Content-Type", std::string(contentType));
    request.headers.add("Accept", "application/json");
    request.timeLimit = callLimit;
    // The body carries a password or token, so a redirect must not send it on to another address.
    request.redirects = Redirects::refuse;
    request.bodyCap = answerCap;
    try {
        return transport.send(request, cancel.stopToken());
    } catch (const HTTPError& error) {
        // Cancellation gets its own type here; any other HTTPError is rethrown and becomes the
        // network error in call().
        if (error.kind() == HTTPError::Kind::cancelled)
            throw CancelledError();
        throw;
    }
}

std::string AccountServiceClient::call(const std::string& url, std::string body, std::string_view contentType,
                                       const CancellationToken& cancel) const {
    HTTPResponse answer;
    try {
        answer = postWithSecret(*m_transport, url, std::move(body), contentType, cancel);
    } catch (const HTTPError&) {
        throw AccountServiceError(AccountErrorCode::networkError, "NETWORK");
    }
    // Only 200 counts as success; another status, even 204, is handled as a refusal.
    if (answer.status == 200)
        return std::move(answer.body);
    // failWith() leaves this block with the service's own word. A body that does not decode, such
    // as a gateway's HTML page, is passed over, and a 502 then ends as "HTTP_502" without a code.
    try {
        auto refusal = decode<ErrorAnswer>(answer.body);
        if (refusal.error && refusal.error->message)
            failWith(*refusal.error->message);
    } catch (const RecordError&) {
    }
    throw AccountServiceError(std::nullopt, "HTTP_" + std::to_string(answer.status));
}

AccountTokens AccountServiceClient::signInWithPassword(const std::string& email, const std::string& password,
                                                       const CancellationToken& cancel) const {
    return tokensOf(call(identity("signInWithPassword"), encode(PasswordRequest{email, password}), "application/json", cancel));
}

AccountTokens AccountServiceClient::signUp(const std::string& email, const std::string& password,
                                           const CancellationToken& cancel) const {
    // Sends the same body as signInWithPassword(); only the method in the URL differs.
    return tokensOf(call(identity("signUp"), encode(PasswordRequest{email, password}), "application/json", cancel));
}

AccountTokens AccountServiceClient::signInWithIdp(const ProviderCredential& credential,
                                                  const std::optional<std::string>& linkTo,
                                                  const CancellationToken& cancel) const {
    // These items become a form-encoded string inside the JSON request. An absent access token or
    // nonce is left out altogether and not sent as an empty value.
    std::vector<std::pair<std::string, std::string>> items{{"id_token", credential.idToken}};
    if (credential.accessToken)
        items.emplace_back("access_token", *credential.accessToken);
    if (credential.rawNonce)
        items.emplace_back("nonce", *credential.rawNonce);
    items.emplace_back("providerId", credential.providerId);
    IdpRequest request{URLText::encodeQuery(items), "http://localhost", true, true, linkTo};
    return tokensOf(call(identity("signInWithIdp"), encode(request), "application/json", cancel));
}

AccountProfile AccountServiceClient::lookup(const std::string& idToken, const CancellationToken& cancel) const {
    LookupAnswer answer;
    try {
        // Only decoding failures become a malformed answer; an AccountServiceError from call()
        // passes through with its own code and word.
        answer = decode<LookupAnswer>(call(identity("lookup"), encode(IdTokenRequest{idToken}), "application/json", cancel));
    } catch (const RecordError&) {
        failMalformed();
    }
    // A missing list and an empty one both mean that no account matches, so front() below has an
    // element to return.
    if (!answer.users || answer.users->empty())
        throw AccountServiceError(AccountErrorCode::userNotFound, "USER_NOT_FOUND");
    const auto& user = answer.users->front();
    AccountProfile profile{user.localId, user.email, {}, user.disabled.value_or(false)};
    // value_or() yields a temporary vector that the loop keeps alive; without a list it is empty
    // and the profile has no providers. Entries without an ID are skipped.
    for (const auto& info : user.providerUserInfo.value_or(std::vector<ProviderInfo>{}))
        if (info.providerId)
            profile.providerIds.push_back(*info.providerId);
    return profile;
}

std::optional<AccountTokens> AccountServiceClient::deleteProvider(const std::string& idToken, const std::string& providerId,
                                                                  const CancellationToken& cancel) const {
    // The final false asks for no new tokens, and the answer's body is not read. The result is
    // therefore an empty optional on success, while a refusal still throws from call().
    UpdateRequest request{idToken, std::nullopt, std::nullopt, std::vector<std::string>{providerId}, false};
    call(identity("update"), encode(request), "application/json", cancel);
    return std::nullopt;
}

AccountTokens AccountServiceClient::setPassword(const std::string& idToken, const std::string& password,
                                                const std::optional<std::string>& email,
                                                const CancellationToken& cancel) const {
    // With an email, one request sets both address and password. The final true asks for new
    // tokens, which tokensOf() requires.
    UpdateRequest request{idToken, email, password, std::nullopt, true};
    return tokensOf(call(identity("update"), encode(request), "application/json", cancel));
}

void AccountServiceClient::sendChangeEmailLink(const std::string& idToken, const std::string& newEmail,
                                               const CancellationToken& cancel) const {
    // Success means that the mail was requested; the account keeps its old address until the link
    // in it is opened.
    call(identity("sendOobCode"), encode(OobRequest{"VERIFY_AND_CHANGE_EMAIL", idToken, newEmail}), "application/json",
         cancel);
}

AccountTokens AccountServiceClient::refresh(const std::string& refreshToken, const CancellationToken& cancel) const {
    // This endpoint takes a form body, not JSON, and has its own base URL, so identity() is not
    // used here.
    auto body = URLText::encodeQuery({{"grant_type", "refresh_token"}, {"refresh_token", refreshToken}});
    auto url = m_config.secureTokenBase + "/token?key=" + URLText::encodeQueryComponent(m_config.apiKey);
    RefreshAnswer answer;
    try {
        answer = decode<RefreshAnswer>(call(url, std::move(body), "application/x-www-form-urlencoded", cancel));
    } catch (const RecordError&) {
        failMalformed();
    }
    // The refresh token handed back is the one from the answer, which may differ from the one
    // passed in, so the caller should store it.
    return AccountTokens{answer.user_id, answer.id_token, answer.refresh_token, secondsOf(answer.expires_in)};
}

}
