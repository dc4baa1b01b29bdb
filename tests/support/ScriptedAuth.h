// ScriptedAuth: an account session for screen tests. It records each call (from the worker
// thread), answers with the outcome the test set, and can hold a call until the test lets it go.
#pragma once

#include "TessarontKit/account/AuthService.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace tessaront::test {

class ScriptedAuth final : public AuthService {
public:
    // Whether sign-in is set up in this build, and each browser sign-in with it.
    bool configured = true;
    bool google = true;
    bool apple = true;

    // What the next operations do (return, or throw); set before starting them.
    void setOutcome(std::function<void()> outcome);
    // Calls block until release() while held.
    void hold();
    void release();
    // The calls so far, as "signIn <email> <password>", "createAccount …", "reset <email>",
    // "google", "apple".
    std::vector<std::string> calls() const;
    // Waits (real time, at most limit) until count calls have started.
    bool waitForCalls(std::size_t count, std::chrono::milliseconds limit = std::chrono::seconds(10)) const;

    bool isConfigured() const override { return configured; }
    bool canSignInWith(BrowserSignIn provider) const override {
        return configured && (provider == BrowserSignIn::google ? google : apple);
    }
    std::optional<SignedInUser> currentUser() const override { return std::nullopt; }
    void signIn(const std::string& email, const std::string& password, const CancellationToken&) override;
    void createAccount(const std::string& email, const std::string& password, const CancellationToken&) override;
    void sendPasswordReset(const std::string& email, const CancellationToken&) override;
    void signInWithGoogle(const CancellationToken&) override;
    void signInWithApple(const CancellationToken&) override;
    void signOut() override {}
    std::optional<std::string> idToken(TokenRefresh, const CancellationToken&) override { return std::nullopt; }

private:
    void record(std::string call);

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::vector<std::string> m_calls;
    std::function<void()> m_outcome = [] {};
    bool m_held = false;
};

}
