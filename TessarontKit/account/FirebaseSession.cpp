/*
 * Keeps one account session in memory, mirrors it to the keyring and posts user changes to the
 * main queue. A sign-in gets tokens from the account service and hands them to adopt(), which
 * looks up the profile, stores it, keeps it and publishes it. A change of sign-in method gets a
 * token from tokenForChange(), and those that alter the known profile end in reloadUser(). Worker
 * threads share the account, the refresh flags and the reset client under m_mutex, which is
 * released for network and keyring calls. m_generation lets a slow refresh notice that its session
 * has been replaced.
 */
#include "TessarontKit/account/FirebaseSession.h"

#include "TessarontKit/account/AccountText.h"
#include "TessarontKit/account/SignInError.h"
#include "contracts/RecordCoding.h"
#include "foundation/text/TextUnits.h"

#include <algorithm>

namespace tessaront {

namespace {

constexpr std::string_view notSetUp = "Sign-in is not set up in this build.";
constexpr std::string_view signInAgain = "Sign in again.";

// What the keyring keeps of a session: the refresh token, and the profile so that the user is
// known at start before the network answers.
struct KeptSession {
    // The ID token and its expiry are not kept, so a restored session has to refresh before it can
    // answer with a token.
    std::string refreshToken;
    std::string uid;
    std::optional<std::string> email;
    std::vector<std::string> providers;
    static constexpr auto fields() {
        return std::tuple{field("refreshToken", &KeptSession::refreshToken), field("uid", &KeptSession::uid),
                          field("email", &KeptSession::email), field("providers", &KeptSession::providers)};
    }
};

// The account service's refusals become the words of the screens; other failures pass.
template <typename Operation>
auto mapped(Operation&& operation) {
    try {
        return operation();
    } catch (const AccountServiceError& error) {
        throw SignInError(signInErrorMessage(error.code()));
    }
}

bool contains(const std::vector<std::string>& list, std::string_view value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

// A refusal of the refresh token itself means the session is over; no answer, or a failure of
// the service, does not.
bool endsTheSession(const AccountServiceError& error) {
    using namespace AccountErrorCode;
    auto code = error.code();
    return code == userDisabled || code == userNotFound || code == invalidUserToken || code == userTokenExpired;
}

}

FirebaseSession::FirebaseSession(std::optional<AccountServiceConfig> config, Services services)
    : m_services(std::move(services)), m_observed(std::make_shared<Observable<std::optional<SignedInUser>>>()) {
    // Without a config m_client stays empty, which the other methods read as sign-in not being set
    // up. The transport comes from m_services because the parameter has already been moved from.
    if (config)
        m_client.emplace(std::move(*config), m_services.transport);
}

FirebaseSession::~FirebaseSession() = default;

std::vector<std::string> FirebaseSession::signInMethods(const std::vector<std::string>& providerIds) {
    std::vector<std::string> methods;
    // For example, {"a", "firebase", "b", "a"} gives {"a", "b"}: the first occurrence decides the
    // order.
    for (const auto& id : providerIds)
        if (id != "firebase" && !contains(methods, id))
            methods.push_back(id);
    return methods;
}

std::optional<SignedInUser> FirebaseSession::userOf(const std::optional<Account>& account) {
    if (!account)
        return std::nullopt;
    // Leaves both tokens behind, so what reaches the screens is the profile alone.
    return SignedInUser{account->uid, account->email, account->providers};
}

std::optional<SignedInUser> FirebaseSession::currentUser() const {
    std::lock_guard lock(m_mutex);
    return userOf(m_account);
}

void FirebaseSession::publish(std::optional<SignedInUser> user) {
    // The posted task may run after the session is gone. It therefore holds a weak pointer to the
    // observable and does not capture this.
    std::weak_ptr<Observable<std::optional<SignedInUser>>> observed = m_observed;
    m_services.queue.post([observed, user = std::move(user)]() mutable {
        if (auto alive = observed.lock())
            alive->set(std::move(user));
    });
}

// Rewrites the whole keyring item, so callers pass a complete account. They call it after
// releasing m_mutex, since the keyring can block.
void FirebaseSession::keep(const Account& account) {
    try {
        m_services.secrets.write(secretService, secretAccount(),
                                 encode(KeptSession{account.refreshToken, account.uid, account.email, account.providers}));
    } catch (const Error&) {
        // Without a keyring the session lasts as long as the process; nothing goes to a file.
    }
}

bool FirebaseSession::restore() {
    if (!m_client)
        return false;
    std::optional<KeptSession> kept;
    try {
        if (auto text = m_services.secrets.read(secretService, secretAccount()))
            kept = decode<KeptSession>(*text);
    } catch (const std::exception&) {
        return false;
    }
    // Without a refresh token no ID token could ever be obtained, so such an item counts as no
    // session.
    if (!kept || kept->refreshToken.empty())
        return false;
    std::optional<SignedInUser> user;
    {
        std::lock_guard lock(m_mutex);
        // With no ID token and a default expiry, the first idToken() call goes to the service even
        // when a cached token would do.
        m_account = Account{kept->uid, kept->email, kept->providers, kept->refreshToken, std::nullopt, Instant{}};
        ++m_generation;
        user = userOf(m_account);
    }
    publish(std::move(user));
    return true;
}

void FirebaseSession::setPasswordReset(PasswordResetClient client) {
    std::lock_guard lock(m_mutex);
    m_passwordReset.emplace(std::move(client));
}

void FirebaseSession::requireConfigured() const {
    // Must run before client(), which dereferences the optional without a check.
    if (!m_client)
        throw SignInError(std::string(notSetUp));
}

void FirebaseSession::adopt(const AccountTokens& tokens, const CancellationToken& cancel) {
    // The lookup comes before any change of state: if it throws, the previous session stays as it
    // was in memory and in the keyring.
    auto profile = mapped([&] { return client().lookup(tokens.idToken, cancel); });
    // The margin is already taken off here, so readers compare with the plain time. A token good
    // for 3600 seconds counts as expired after 3300.
    Account account{profile.uid, profile.email, signInMethods(profile.providerIds), tokens.refreshToken, tokens.idToken,
                    m_services.wallClock.now() + tokens.expiresIn - expiryMargin};
    {
        std::lock_guard lock(m_mutex);
        m_account = account;
        // A refresh still running for the earlier account sees the new number and drops its
        // result.
        ++m_generation;
    }
    keep(account);
    publish(userOf(account));
}

void FirebaseSession::renew(const AccountTokens& tokens) {
    std::optional<Account> changed;
    {
        std::lock_guard lock(m_mutex);
        // The user may have signed out or changed accounts while the request ran; tokens of
        // another uid must not end up in this account.
        if (!m_account || m_account->uid != tokens.uid)
            return;
        m_account->idToken = tokens.idToken;
        m_account->expiry = m_services.wallClock.now() + tokens.expiresIn - expiryMargin;
        // The keyring holds no ID token, so it needs writing only when the refresh token differs.
        // The copy is taken under the lock and written after it. m_generation stays put because
        // the session is still the same one.
        if (m_account->refreshToken != tokens.refreshToken) {
            m_account->refreshToken = tokens.refreshToken;
            changed = m_account;
        }
    }
    if (changed)
        keep(*changed);
}

void FirebaseSession::signIn(const std::string& email, const std::string& password, const CancellationToken& cancel) {
    requireConfigured();
    // The same trimming as the form's check, so the address that passed it is the one sent.
    auto tokens = mapped([&] { return client().signInWithPassword(TextUnits::trimmed(email), password, cancel); });
    adopt(tokens, cancel);
}

void FirebaseSession::createAccount(const std::string& email, const std::string& password, const CancellationToken& cancel) {
    requireConfigured();
    auto tokens = mapped([&] { return client().signUp(TextUnits::trimmed(email), password, cancel); });
    adopt(tokens, cancel);
}

void FirebaseSession::sendPasswordReset(const std::string& email, const CancellationToken& cancel) {
    std::optional<PasswordResetClient> reset;
    {
        std::lock_guard lock(m_mutex);
        // Copied out so that the lock is not held while the request runs.
        reset = m_passwordReset;
    }
    if (!reset)
        throw SignInError("Could not send the link. Try again.");
    reset->send(email, cancel);
}

bool FirebaseSession::canSignInWith(BrowserSignIn provider) const {
    if (!m_client)
        return false;
    if (provider == BrowserSignIn::google)
        return m_services.browser && !m_client->config().googleClientId.empty();
    // Apple answers through the cloud service's own callback address with an ID token that
    // only the real account service takes.
    return m_services.apple && !m_client->config().emulated;
}

ProviderCredential FirebaseSession::googleCredential(const CancellationToken& cancel) {
    requireConfigured();
    if (!m_services.browser)
        throw SignInError("Could not open Google sign-in.");
    GoogleSignIn flow(client().config(), m_services.transport, *m_services.browser, *m_services.clock,
                      m_services.googleWait);
    return flow.run(cancel);
}

ProviderCredential FirebaseSession::appleCredential(const CancellationToken& cancel) {
    requireConfigured();
    if (!m_services.apple)
        throw SignInError("Could not sign in with Apple. Try again.");
    // The same attempt has to live through the whole flow: its state is compared with the
    // callback, and its raw nonce goes into the credential to match the hash Apple was sent.
    AppleWebSignIn attempt;
    auto callback = m_services.apple->open(attempt.authorizeURL(), cancel);
    auto token = attempt.idToken(callback);
    return ProviderCredential{std::string(AccountText::appleProvider), token, std::nullopt, attempt.nonce};
}

void FirebaseSession::signInWithGoogle(const CancellationToken& cancel) {
    auto credential = googleCredential(cancel);
    // No ID token is passed, which makes this a sign-in; connect() passes the current user's token
    // to link the provider instead.
    auto tokens = mapped([&] { return client().signInWithIdp(credential, std::nullopt, cancel); });
    adopt(tokens, cancel);
}

void FirebaseSession::signInWithApple(const CancellationToken& cancel) {
    auto credential = appleCredential(cancel);
    auto tokens = mapped([&] { return client().signInWithIdp(credential, std::nullopt, cancel); });
    adopt(tokens, cancel);
}

void FirebaseSession::signOut() {
    if (!m_client)
        return;
    {
        std::lock_guard lock(m_mutex);
        m_account.reset();
        // Makes a refresh under way discard its tokens, so it cannot bring the account back.
        ++m_generation;
    }
    m_refreshed.notify_all();
    try {
        m_services.secrets.remove(secretService, secretAccount());
    } catch (const Error&) {
    }
    publish(std::nullopt);
}

void FirebaseSession::signOutAfterRefusal(std::uint64_t generation) {
    {
        std::lock_guard lock(m_mutex);
        // Example: a refresh starts at generation 4 and the user signs in again, making it 5. The
        // refusal of the old refresh token then leaves the new session alone.
        if (generation != m_generation)
            return; // signed in or out again meanwhile
        m_account.reset();
        ++m_generation;
    }
    try {
        m_services.secrets.remove(secretService, secretAccount());
    } catch (const Error&) {
    }
    publish(std::nullopt);
}

// Answers from memory when it may, waits when another caller is refreshing, and otherwise does the
// refresh itself. The loop checks everything again after a wait, because the account may have
// changed or gone while the lock was released. An empty result means there is no session to give a
// token for.
std::optional<std::string> FirebaseSession::idToken(TokenRefresh refresh, const CancellationToken& cancel) {
    if (!m_client)
        return std::nullopt;
    std::unique_lock lock(m_mutex);
    for (;;) {
        if (!m_account)
            return std::nullopt;
        if (refresh == TokenRefresh::cached && m_account->idToken && m_services.wallClock.now() < m_account->expiry)
            return m_account->idToken;
        if (!m_refreshing)
            break;
        // Another caller refreshes: its newly issued token serves this caller too.
        auto serial = m_refreshSerial;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
        // Waits for the serial to move, not for m_refreshing to clear, since another refresh could
        // already have begun by the time this thread wakes. The stop token ends the wait early,
        // and the next line turns that into an exception.
        m_refreshed.wait_until(lock, cancel.stopToken(), deadline, [&] { return m_refreshSerial != serial; });
        cancel.throwIfCancelled();
        // Even a caller that demanded a refresh now accepts the cached token, so many callers
        // cause one request. If that refresh failed and left no current token, the loop lets this
        // caller try.
        if (m_refreshSerial != serial)
            refresh = TokenRefresh::cached;
    }
    // Set before the lock is released, so callers arriving during the request wait instead of
    // starting a second one. The refresh token and generation are copied because m_account may
    // change meanwhile.
    m_refreshing = true;
    auto refreshToken = m_account->refreshToken;
    auto generation = m_generation;
    lock.unlock();

    // Each failure path must run this: without it m_refreshing would stay set, and later callers
    // in need of a refresh would wait for one that never ends.
    auto finish = [&] {
        std::lock_guard relock(m_mutex);
        m_refreshing = false;
        ++m_refreshSerial;
    };
    AccountTokens tokens;
    try {
        tokens = client().refresh(refreshToken, cancel);
    } catch (const AccountServiceError& error) {
        // finish() releases the lock on return, which signOutAfterRefusal() needs because it locks
        // the same mutex.
        finish();
        m_refreshed.notify_all();
        // Other refusals reach the caller unchanged and leave the user signed in.
        if (!endsTheSession(error))
            throw;
        signOutAfterRefusal(generation);
        return std::nullopt;
    } catch (...) {
        finish();
        m_refreshed.notify_all();
        throw;
    }
    std::optional<Account> changed;
    std::optional<std::string> token;
    {
        std::lock_guard relock(m_mutex);
        // Cleared under the same lock that stores the token, not through finish(), so a woken
        // waiter finds the new token already in place.
        m_refreshing = false;
        ++m_refreshSerial;
        // If the session was replaced during the request, the tokens belong to the old one:
        // nothing is stored and the caller gets no token.
        if (m_account && m_generation == generation) {
            m_account->idToken = tokens.idToken;
            m_account->expiry = m_services.wallClock.now() + tokens.expiresIn - expiryMargin;
            if (m_account->refreshToken != tokens.refreshToken) {
                m_account->refreshToken = tokens.refreshToken;
                changed = m_account;
            }
            token = tokens.idToken;
        }
    }
    m_refreshed.notify_all();
    if (changed)
        keep(*changed);
    return token;
}

TokenSource FirebaseSession::tokenSource() {
    // Captures this, so the session must outlive every copy of the returned source.
    return [this](TokenRefresh refresh, const CancellationToken& cancel) { return idToken(refresh, cancel); };
}

std::string FirebaseSession::tokenForChange(const CancellationToken& cancel) {
    if (!m_client || !currentUser())
        throw SignInError(std::string(signInAgain));
    std::optional<std::string> token;
    try {
        // idToken() lets service errors through as they are; here they become sentences for the
        // sheet. An empty result, as after a refusal that ended the session, asks for a new
        // sign-in.
        token = idToken(TokenRefresh::cached, cancel);
    } catch (const AccountServiceError& error) {
        throw SignInError(signInErrorMessage(error.code()));
    }
    if (!token)
        throw SignInError(std::string(signInAgain));
    return *token;
}

// Runs after a change the service has already accepted, so a failure here is swallowed and does
// not make that change look failed.
void FirebaseSession::reloadUser(const CancellationToken& cancel) {
    std::optional<Account> changed;
    try {
        auto token = idToken(TokenRefresh::cached, cancel);
        if (!token)
            return;
        auto profile = client().lookup(*token, cancel);
        // Taken after the lookup and released at the end of the try block, before the keyring
        // write below.
        std::lock_guard lock(m_mutex);
        if (m_account && m_account->uid == profile.uid) {
            m_account->email = profile.email;
            m_account->providers = signInMethods(profile.providerIds);
            changed = m_account;
        }
    } catch (const std::exception&) {
        // A failed reload keeps the user as known.
    }
    if (changed) {
        keep(*changed);
        publish(userOf(changed));
    }
}

bool FirebaseSession::canConnect(const std::string& provider) const {
    // Any provider id other than Apple's is treated as Google, here and in connect().
    return canSignInWith(provider == AccountText::appleProvider ? BrowserSignIn::apple : BrowserSignIn::google);
}

void FirebaseSession::connect(const std::string& provider, const CancellationToken& cancel) {
    if (!m_client || !currentUser())
        throw SignInError(std::string(signInAgain));
    ProviderCredential credential;
    try {
        credential = provider == AccountText::appleProvider ? appleCredential(cancel) : googleCredential(cancel);
    } catch (const CancelledError&) {
        // Covers the browser step alone; a cancellation during the requests below reaches the
        // caller.
        return;
    }
    // Fetched after the browser step, which can last long enough for an earlier token to expire.
    auto token = tokenForChange(cancel);
    auto tokens = mapped([&] { return client().signInWithIdp(credential, token, cancel); });
    renew(tokens);
    reloadUser(cancel);
}

void FirebaseSession::remove(const std::string& provider, const CancellationToken& cancel) {
    auto user = currentUser();
    if (!m_client || !user)
        throw SignInError(std::string(signInAgain));
    // Refused before any request, because removing the last method would leave no way to sign in:
    // one provider is refused, two are accepted.
    if (user->providers.size() < 2)
        throw SignInError(std::string(AccountText::keepOneMethod));
    auto token = tokenForChange(cancel);
    mapped([&] { return client().deleteProvider(token, provider, cancel); });
    reloadUser(cancel);
}

void FirebaseSession::setPassword(const std::string& password, const CancellationToken& cancel) {
    auto user = currentUser();
    if (!m_client || !user)
        throw SignInError(std::string(signInAgain));
    if (!user->email)
        throw SignInError("Add an email first.");
    auto token = tokenForChange(cancel);
    // Without the email-and-password method the email goes along, which links that method.
    std::optional<std::string> email;
    if (!contains(user->providers, AccountText::passwordProvider))
        email = user->email;
    auto tokens = mapped([&] { return client().setPassword(token, password, email, cancel); });
    // The answer carries new tokens for the same account, and later calls have to use these.
    renew(tokens);
    reloadUser(cancel);
}

void FirebaseSession::changeEmail(const std::string& newEmail, const CancellationToken& cancel) {
    if (!m_client || !currentUser())
        throw SignInError(std::string(signInAgain));
    auto token = tokenForChange(cancel);
    // Only sends the link. The session keeps showing the old address until a later profile lookup
    // brings the new one.
    mapped([&] {
        client().sendChangeEmailLink(token, TextUnits::trimmedOfBlanks(newEmail), cancel);
        return 0;
    });
}

}
