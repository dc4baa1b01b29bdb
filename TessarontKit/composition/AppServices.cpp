#include "TessarontKit/composition/AppServices.h"
#include "TessarontKit/account/AccountRepository.h"
#include "TessarontKit/computers/LoginItem.h"
#include "TessarontRunner/loop/RunnerLog.h"
#include "foundation/system/Heap.h"

namespace tessaront {

namespace {

// The switch of a graph without opening at login: always off.
class NoLoginItem final : public LoginItem {
public:
    bool enabled() const override { return false; }
    void enable() override {}
    void disable() override {}
};

NoLoginItem noLoginItem;

// The log of a graph that was given none.
class NoRunnerLog final : public RunnerLog {
public:
    void write(std::string_view) noexcept override {}
};

NoRunnerLog noRunnerLog;

// The notifications of a desktop without a notification server: nothing is ever shown.
class NoNotifier final : public Notifier {
public:
    bool available() const override { return false; }
    void show(const DesktopNotification&) override {}
    void listen(Listener) override {}
    void close(std::uint64_t) override {}
};

NoNotifier noNotifier;

// The clipboard of a graph without a desktop: it never holds anything.
class NoClipboard final : public Clipboard {
public:
    void putSecret(const std::string&) override {}
    std::optional<std::string> text() const override { return std::nullopt; }
    void clear() override {}
};

NoClipboard noClipboard;

}

AppServices::AppServices(Platform platform)
    : m_queue(platform.queue), m_ownPool(platform.pool ? nullptr : std::make_unique<ThreadPool>()),
      m_pool(platform.pool ? platform.pool : m_ownPool.get()), m_account(m_queue, *m_pool),
      m_session(std::make_unique<FirebaseSession>(
          std::move(platform.accountConfig),
          FirebaseSession::Services{platform.transport, platform.secrets, platform.queue, platform.browser, platform.apple,
                                    &MonotonicClock::steady(), platform.clock})),
      m_api(platform.apiBaseURL, platform.transport, m_session->tokenSource()), m_clock(std::move(platform.clock)),
      m_links(platform.browser),
      m_pages([this](const std::string& projectId) {
          // A failure of an action that outlived its page shows on the inbox's notice line.
          std::weak_ptr<InboxModel> inbox = m_inbox;
          return ProjectPageModel::create(projectId, ProjectRepository(m_api), work(), [this] { signedOut(); },
                                          m_connectorKeys.get(), [inbox](std::string message) {
                                              if (auto alive = inbox.lock())
                                                  alive->tell(std::move(message));
                                          });
      }),
      m_scope(m_queue, *m_pool) {
    m_session->setPasswordReset(PasswordResetClient(m_api));
    m_transport = platform.transport;
    m_secretClipboard =
        std::make_unique<SecretClipboard>(m_queue, platform.clipboard ? *platform.clipboard : noClipboard);
    m_connectorKeys = std::make_unique<ThisComputerKeys>(platform.secrets);
    if (platform.browser)
        m_connectorSignIn = std::make_unique<ThisComputerSignIn>(platform.secrets, *platform.browser);
    auto signedOutAction = [this] { signedOut(); };
    auto context = work();
    // The inbox first: a sign-out empties it before anything else, so its count and activity
    // leave the badge and the sidebar first.
    m_inbox = keep(InboxModel::create(InboxRepository(m_api), context, signedOutAction));
    m_runners = keep(ComputersModel::create(ComputerRepository(m_api), context, signedOutAction));
    m_settings = keep(SettingsModel::create(AccountRepository(m_api), context, signedOutAction));
    m_sidebar = keep(SidebarModel::create(context, m_navigation, m_clock));
    m_signIn = keep(SignInModel::create(*m_session, context));

    RunnerHost::Services host{context, platform.secrets, platform.runnerLog ? *platform.runnerLog : noRunnerLog};
    host.apiURL = platform.apiBaseURL;
    if (platform.hostPieces)
        platform.hostPieces(host);
    m_host = RunnerHost::create(std::move(host));
    m_sidebar->setHeartbeat([host = std::weak_ptr<RunnerHost>(m_host)]() -> std::optional<RunnerHeartbeat> {
        auto alive = host.lock();
        return alive ? alive->heartbeat() : std::nullopt;
    });
    m_connect = keep(ConnectModel::create(context, m_host, m_runners,
                                          platform.loginItem ? *platform.loginItem : noLoginItem, [] {}));
    auto showBadge = platform.showBadge ? std::move(platform.showBadge) : [](std::int64_t) {};
    m_mainWindow = keep(MainWindowModel::create(
        context, {m_session->user(), m_restoring, m_runners, m_inbox, m_openCount, std::move(showBadge)}));
    m_tray = keep(TrayPopupModel::create(
        {context, m_session->user(), m_inbox, m_runners, m_navigation, m_clock, std::move(platform.quit)}));

    m_pushSource = std::make_unique<LocalPushSource>(
        LocalPushSource::Parts{context, m_inbox, m_settings, AccountRepository(m_api), ComputerRepository(m_api), m_clock});
    auto* navigation = &m_navigation;
    std::weak_ptr<InboxModel> inbox = m_inbox;
    m_push = PushController::create({
        context,
        platform.notifier ? *platform.notifier : noNotifier,
        *m_pushSource,
        InboxRepository(m_api),
        m_inbox,
        m_runners,
        [this] { return m_mainWindow->active(); },
        [navigation, inbox](const std::string& id) {
            navigation->openEscalation(id);
            if (auto alive = inbox.lock())
                alive->load();
        },
        [navigation] { navigation->openComputers(); },
    });

    m_subscriptions.push_back(m_inbox->observe([this] { followInbox(); }));
    m_subscriptions.push_back(m_openCount.observe([this] { m_sidebar->setCount(m_openCount.get()); }));
    m_subscriptions.push_back(m_runners->observe([this] {
        m_sidebar->setRunners(m_runners->state().runners.value_or(std::vector<Runner>{}));
    }));
    m_subscriptions.push_back(m_session->observeUser([this] { follow(); }));
    // What a reload of the inbox that changed its lists, or a new page, freed goes back to the
    // system once all is quiet. A reload that brought the same lists dropped only its own reading
    // of them, whose pages the next reload takes again.
    m_heapTrim = std::make_unique<HeapTrim>(m_queue, *m_pool, Heap::giveBackFreePages);
    m_subscriptions.push_back(m_inbox->observeLoads([this] {
        if (m_inbox->lastLoadChanged())
            m_heapTrim->soon();
    }));
    m_subscriptions.push_back(m_navigation.observe([this] { m_heapTrim->soon(); }));
    m_sidebar->start();
    follow();
    if (platform.updater)
        m_updates = platform.updater(*this);
}

AppServices::~AppServices() {
    m_updates.reset();
    m_subscriptions.clear();
    m_scope.callOff();
}

void AppServices::followInbox() {
    const auto& state = m_inbox->state();
    m_openCount.set(state.openCount());
    // The sidebar works its cards out again only when the activity really changed.
    if (state.activity != m_shownActivity) {
        m_shownActivity = state.activity;
        m_sidebar->setActivity(m_shownActivity);
    }
}

void AppServices::follow() {
    const auto& user = m_session->user().get();
    auto id = user ? std::optional<std::string>(user->uid) : std::nullopt;
    if (m_following && id == m_followed)
        return;
    m_following = true;
    m_followed = id;
    // When signed in, the host loads the account's computers into the model itself.
    m_host->follow(id.has_value(), m_runners);
    m_pushSource->follow(id);
}

void AppServices::restoreSession() {
    if (!m_session->isConfigured())
        return;
    m_restoring.set(true);
    auto* session = m_session.get();
    // The user arrives observed before this ends (the session posts it first).
    m_scope.run([session](const CancellationToken&) { session->restore(); },
                [this](Outcome<void>) { m_restoring.set(false); });
}

void AppServices::resetModels() {
    for (const auto& model : m_models)
        model->reset();
    // No look of the push source sees the next account's questions as new.
    m_pushSource->follow(std::nullopt);
    m_push->forget();
    m_navigation.reset();
    // What the account started and expected to outlive its page ends with it.
    m_account.renew();
    m_pages.forget();
}

std::shared_ptr<ProjectPageModel> AppServices::projectPage(const std::string& projectId) { return m_pages.open(projectId); }

std::unique_ptr<NewProjectModel> AppServices::newProject() {
    return std::make_unique<NewProjectModel>(ProjectRepository(m_api), work(), [this] { signedOut(); });
}

void AppServices::signedOut() {
    // The signed-out answer of one model: the account is gone for every screen.
    signOutLocally();
}

void AppServices::signOut() { signOutLocally(); }

void AppServices::signOutLocally() {
    m_secretClipboard->clearIfOurs();
    if (m_session->isConfigured()) {
        // The session forgets its keyring item, which blocks: on the pool.
        auto* session = m_session.get();
        m_scope.run([session](const CancellationToken&) { session->signOut(); }, [](Outcome<void>) {});
    }
    resetModels();
}

void AppServices::accountDeleted() {
    // The secret of a project that no longer exists leaves the clipboard now, not only once the
    // keyring has been emptied.
    m_secretClipboard->clearIfOurs();
    m_host->forgetAccount([this] { signOutLocally(); });
}

void AppServices::quit(std::chrono::milliseconds limit, std::function<void()> done) {
    // Calls still under way (a token refresh, a reload) see the stop and end at once instead of
    // holding the pool's threads while the application winds down.
    m_scope.callOff();
    m_account.callOff();
    for (const auto& model : m_models)
        model->endWork();
    m_host->stopAndWait(limit, std::move(done));
}

}
