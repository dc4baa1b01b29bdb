/*
 * Wires the session, the API client, the worker and the models together, and empties the models
 * when the account goes. A model's signed-out action and a sign-out asked for by the person both
 * end in signOutLocally, which hands the session's part to the worker and resets the models at
 * once.
 */
#include "TessarontKit/shell/AppServices.h"

#include "TessarontKit/account/AccountRepository.h"

namespace tessaront {

// Members are built in the order the class declares them: m_api takes its token source from
// m_session, so the session has to come first.
AppServices::AppServices(Platform platform)
    : m_queue(platform.queue),
      m_session(std::make_unique<FirebaseSession>(
          std::move(platform.accountConfig),
          FirebaseSession::Services{platform.transport, platform.secrets, platform.queue, platform.browser, platform.apple})),
      m_api(platform.apiBaseURL, platform.transport, m_session->tokenSource()), m_worker(platform.queue) {
    m_session->setPasswordReset(PasswordResetClient(m_api));
    // The action holds a bare this, so no model may call it once this object is gone.
    auto signedOutAction = [this] { signedOut(); };
    m_runners = RunnersModel::create(RunnerRepository(m_api), m_worker, signedOutAction);
    m_settings = SettingsModel::create(AccountRepository(m_api), m_worker, signedOutAction);
    m_sidebar = SidebarModel::create(
        m_queue, [] { return std::chrono::system_clock::now(); },
        []() -> const date::time_zone& { return currentTimeZone(); });
    m_signIn = SignInModel::create(*m_session, m_worker);
}

AppServices::~AppServices() = default;

// The sign-in model is left alone here; renewSignIn replaces it.
void AppServices::resetModels() {
    m_runners->reset();
    m_settings->reset();
    m_openCount.set(0);
    m_sidebar->setCount(0);
    m_sidebar->setRunners({});
    m_sidebar->setActivity({});
    m_sidebar->select(SidebarSection::inbox);
}

void AppServices::signedOut() {
    // The signed-out answer of one model: the account is gone for every screen.
    signOutLocally();
}

void AppServices::signOut() { signOutLocally(); }

void AppServices::signOutLocally() {
    // Without a configured session there is nothing to sign out, but the models are still emptied.
    if (m_session->isConfigured()) {
        // The session forgets its keyring item, which blocks: on the worker.
        auto* session = m_session.get();
        // The bare session pointer holds because m_worker, declared last, is destroyed before
        // m_session. Nothing waits for the outcome, so the models may be empty before the session
        // has finished.
        m_worker.run(std::weak_ptr<int>(m_alive), [session](const CancellationToken&) { session->signOut(); },
                     [](int&, Outcome<void>) {});
    }
    resetModels();
}

// signIn() gives the new model from here on; a holder that copied the old pointer keeps the old
// form.
void AppServices::renewSignIn() { m_signIn = SignInModel::create(*m_session, m_worker); }

}
