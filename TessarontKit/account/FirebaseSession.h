// FirebaseSession: the application's one account session. It signs in and out over the account
// service's REST interface, keeps the ID token with its expiry (one refresh at a time however
// many callers ask), keeps the refresh token in the keyring so that a restart keeps the user,
// and carries out every change of sign-in method. The signed-in user is observed on the GUI
// thread; every other call blocks and runs on a worker.
#pragma once

#include "TessarontKit/account/AccountRepository.h"
#include "TessarontKit/account/AccountServiceClient.h"
#include "TessarontKit/account/AppleWebSignIn.h"
#include "TessarontKit/account/AuthService.h"
#include "TessarontKit/account/GoogleSignIn.h"
#include "TessarontKit/account/SignInForm.h"
#include "TessarontKit/app/MainQueue.h"
#include "TessarontKit/app/Observable.h"
#include "TessarontKit/service/Timestamps.h"
#include "TessarontKit/service/WallClock.h"
#include "foundation/secrets/SecretStore.h"
#include "foundation/time/MonotonicClock.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace tessaront {

class FirebaseSession final : public AuthService, public AccountAuth {
public:
    // The keyring item of the session: this service, the project id as the account.
    static constexpr std::string_view secretService = "org.valdimor.tessaront.account";
    // An ID token is renewed this long before the service's expiry.
    static constexpr std::chrono::seconds expiryMargin{300};

    struct Services {
        std::shared_ptr<Transport> transport;
        SecretStore& secrets;
        MainQueue& queue;
        BrowserOpener* browser = nullptr; // Google sign-in; none: it cannot be opened
        AppleBrowser* apple = nullptr;    // Sign in with Apple; none: it cannot be opened
        MonotonicClock* clock = &MonotonicClock::steady();
        // The wall-clock time an ID token's expiry is counted from.
        WallClock wallClock = {};
        std::chrono::seconds googleWait = GoogleSignIn::defaultWait;
    };

    // config none: sign-in is not set up in this build; the session never has a user.
    FirebaseSession(std::optional<AccountServiceConfig> config, Services services);
    ~FirebaseSession() override;

    // Reads the kept session from the keyring (blocking); true when a user is signed in again.
    // Keyring failures count as no kept session.
    bool restore();
    // The cloud's password-reset client, set once right after construction.
    void setPasswordReset(PasswordResetClient client);

    // The signed-in user as the GUI thread sees it; changes arrive through the main queue and
    // notify only when the user really changed. GUI thread only.
    const Observable<std::optional<SignedInUser>>& user() const { return *m_observed; }
    [[nodiscard]] Subscription observeUser(std::function<void()> callback) { return m_observed->observe(std::move(callback)); }

    // AuthService
    bool isConfigured() const override { return m_client.has_value(); }
    bool canSignInWith(BrowserSignIn provider) const override;
    std::optional<SignedInUser> currentUser() const override;
    void signIn(const std::string& email, const std::string& password, const CancellationToken& cancel) override;
    void createAccount(const std::string& email, const std::string& password, const CancellationToken& cancel) override;
    void sendPasswordReset(const std::string& email, const CancellationToken& cancel) override;
    void signInWithGoogle(const CancellationToken& cancel) override;
    void signInWithApple(const CancellationToken& cancel) override;
    void signOut() override;
    std::optional<std::string> idToken(TokenRefresh refresh, const CancellationToken& cancel) override;

    // AccountAuth
    bool canConnect(const std::string& provider) const override;
    void connect(const std::string& provider, const CancellationToken& cancel) override;
    void remove(const std::string& provider, const CancellationToken& cancel) override;
    void setPassword(const std::string& password, const CancellationToken& cancel) override;
    void changeEmail(const std::string& newEmail, const CancellationToken& cancel) override;

    // The token source of the API client: idToken, asked from the client's worker thread.
    TokenSource tokenSource();

    // The provider ids of a profile as the screens see them: each once, in order, without the
    // service's own "firebase".
    static std::vector<std::string> signInMethods(const std::vector<std::string>& providerIds);

private:
    struct Account {
        std::string uid;
        std::optional<std::string> email;
        std::vector<std::string> providers;
        std::string refreshToken;
        std::optional<std::string> idToken;
        Instant expiry{};
    };

    const AccountServiceClient& client() const { return *m_client; }
    void requireConfigured() const;
    // The current ID token for a change of the account; "Sign in again." without one.
    std::string tokenForChange(const CancellationToken& cancel);
    // Signs in as the holder of tokens: looks the account up, keeps it, tells the observers.
    void adopt(const AccountTokens& tokens, const CancellationToken& cancel);
    // New tokens of the same account (after linking or a password change).
    void renew(const AccountTokens& tokens);
    void reloadUser(const CancellationToken& cancel);
    ProviderCredential googleCredential(const CancellationToken& cancel);
    ProviderCredential appleCredential(const CancellationToken& cancel);
    void signOutAfterRefusal(std::uint64_t generation);
    void keep(const Account& account);
    void publish(std::optional<SignedInUser> user);
    std::string secretAccount() const { return m_client ? m_client->config().projectId : std::string(); }
    static std::optional<SignedInUser> userOf(const std::optional<Account>& account);

    std::optional<AccountServiceClient> m_client;
    Services m_services;
    std::shared_ptr<Observable<std::optional<SignedInUser>>> m_observed;

    mutable std::mutex m_mutex;
    std::condition_variable_any m_refreshed;
    std::optional<Account> m_account;
    std::uint64_t m_generation = 0; // moves at every sign-in and sign-out
    bool m_refreshing = false;
    std::uint64_t m_refreshSerial = 0; // moves when a refresh ends
    std::optional<PasswordResetClient> m_passwordReset;
};

}
