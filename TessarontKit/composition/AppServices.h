// AppServices: the application's composition root. It builds the work pool, the account session,
// the one ApiClient, the navigation, the clock and the link opener, every model the screens and
// the tray read (a section's own model when its page first asks), the runner host, the push
// handling and the updater; keeps the host and the push source in step with the signed-in user,
// and carries the signed-out action every model calls and the two sign-outs. Every model it makes
// is in one list, which a sign-out empties and the quit ends; the signed-in account's scope of
// work (what outlives its page) is renewed at a sign-out, which forgets the project pages too, and
// called off at the quit. Created once on the GUI thread and kept for the life of the process.
#pragma once

#include "TessarontKit/account/AuthStep.h"
#include "TessarontKit/account/FirebaseSession.h"
#include "TessarontKit/settings/SettingsModel.h"
#include "TessarontKit/account/SignInModel.h"
#include "TessarontKit/composition/HeapTrim.h"
#include "TessarontKit/frame/Observable.h"
#include "TessarontKit/frame/ThreadPool.h"
#include "TessarontKit/computers/ConnectModel.h"
#include "TessarontKit/connections/ThisComputerConnections.h"
#include "TessarontKit/computers/ComputersModel.h"
#include "TessarontKit/hosting/RunnerHost.h"
#include "TessarontKit/inbox/InboxModel.h"
#include "TessarontKit/inbox/LocalPushSource.h"
#include "TessarontKit/inbox/PushController.h"
#include "TessarontKit/projectpage/ProjectPageModel.h"
#include "TessarontKit/projectpage/ProjectPages.h"
#include "TessarontKit/projects/NewProjectModel.h"
#include "TessarontKit/service/ApiClient.h"
#include "TessarontKit/service/Links.h"
#include "TessarontKit/service/ModelServices.h"
#include "TessarontKit/service/WallClock.h"
#include "TessarontKit/mainview/MainWindowModel.h"
#include "TessarontKit/mainview/Navigation.h"
#include "TessarontKit/projects/SecretClipboard.h"
#include "TessarontKit/mainview/SidebarModel.h"
#include "TessarontKit/tray/TrayPopupModel.h"
#include "TessarontKit/updates/SoftwareUpdates.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <typeindex>
#include <vector>

namespace tessaront {

class LoginItem;
class RunnerLog;

class AppServices {
public:
    struct Platform {
        MainQueue& queue;
        SecretStore& secrets;
        std::shared_ptr<Transport> transport;
        BrowserOpener* browser = nullptr;
        AppleBrowser* apple = nullptr;
        std::optional<AccountServiceConfig> accountConfig;
        std::string apiBaseURL;
        // Where work runs; none: a pool of threads of the graph's own.
        WorkPool* pool = nullptr;
        // The runner host's log and the pieces of this computer it is built from (the API URL,
        // the queue, the pool and the secrets are filled in here); none: no runner is ever
        // started (a host that knows no computer).
        RunnerLog* runnerLog = nullptr;
        std::function<void(RunnerHost::Services&)> hostPieces;
        // Opening at login; none: the switch shows off and does nothing.
        LoginItem* loginItem = nullptr;
        // Shows a count on the launcher badge.
        std::function<void(std::int64_t)> showBadge;
        // Desktop notifications; none: a desktop without a notification server.
        Notifier* notifier = nullptr;
        // The time and zone the screens write times in: the computer's own unless given.
        WallClock clock = {};
        // The application's one quit path (the tray's Quit).
        std::function<void()> quit;
        // Builds this installation's updater once the rest of the graph stands; none: no updates.
        std::function<std::unique_ptr<SoftwareUpdates>(AppServices& services)> updater;
        // The desktop's clipboard; none: a copied secret goes nowhere.
        Clipboard* clipboard = nullptr;
    };

    explicit AppServices(Platform platform);
    ~AppServices();
    AppServices(const AppServices&) = delete;
    AppServices& operator=(const AppServices&) = delete;

    // Where the models' work runs, with the signed-in account's scope for what outlives a page.
    WorkContext work() { return {m_queue, *m_pool, &m_account}; }
    FirebaseSession& session() { return *m_session; }
    const ApiClient& api() const { return m_api; }
    Navigation& navigation() { return m_navigation; }
    const WallClock& clock() const { return m_clock; }
    // Opens the screens' links in the browser, under the one rule.
    const LinkOpener& links() const { return m_links; }
    // What the graph hands each model it makes.
    ModelServices modelServices() { return {m_api, work(), [this] { signedOut(); }, m_clock}; }
    const std::shared_ptr<RunnerHost>& host() const { return m_host; }
    const std::shared_ptr<ComputersModel>& runners() const { return m_runners; }
    const std::shared_ptr<SettingsModel>& settings() const { return m_settings; }
    const std::shared_ptr<SidebarModel>& sidebar() const { return m_sidebar; }
    const std::shared_ptr<SignInModel>& signIn() const { return m_signIn; }
    const std::shared_ptr<ConnectModel>& connect() const { return m_connect; }
    const std::shared_ptr<MainWindowModel>& mainWindow() const { return m_mainWindow; }
    const std::shared_ptr<InboxModel>& inbox() const { return m_inbox; }
    const std::shared_ptr<TrayPopupModel>& tray() const { return m_tray; }
    const std::shared_ptr<PushController>& push() const { return m_push; }
    // The updater; none where updates are not built (the tests).
    SoftwareUpdates* updates() const { return m_updates.get(); }
    // The model of a section that has one of its own (the journal, the summary), made from
    // modelServices() at the first ask and kept, with every other model, for the process.
    template <typename Model>
    std::shared_ptr<Model> sectionModel();
    // The page of one project: each opening starts anew, unless an action of an earlier opening
    // still runs (the page then shows its end).
    std::shared_ptr<ProjectPageModel> projectPage(const std::string& projectId);
    // A fresh new-project form (each showing of the sheet starts anew).
    std::unique_ptr<NewProjectModel> newProject();
    // A fresh step of the session for one account sheet (email, sign-in methods, password).
    std::shared_ptr<AuthStep> authStep() { return AuthStep::create(work()); }
    // This computer's connection keys and browser sign-in (none without a browser). The connection
    // views are handed them only while host()->running(); removing a connection forgets its keys
    // here whether or not the runner runs.
    ConnectorKeys& connectorKeys() { return *m_connectorKeys; }
    ConnectorSignIn* connectorSignIn() { return m_connectorSignIn.get(); }
    // The transport of every service call, also for the icons of suggested connections.
    const std::shared_ptr<Transport>& transport() const { return m_transport; }
    // Where a secret is copied for the person to paste; the sign-outs take it off again.
    SecretClipboard& secretClipboard() { return *m_secretClipboard; }
    // The open escalations of the inbox (the badge, the sidebar and the tray).
    const Observable<std::int64_t>& openCount() const { return m_openCount; }

    // Reads the session kept in the keyring, off the GUI thread; the user arrives observed.
    void restoreSession();
    // What every model calls when the service no longer accepts the user: signs out and empties
    // the models, so the next account never sees this one's data or badge.
    void signedOut();
    // Signs out and empties the models (the push device has nothing to unregister on Linux).
    void signOut();
    void signOutLocally();
    // After the account was deleted: this computer's runner credentials and every connection
    // secret it keeps leave the keyring (a sign-out keeps them for the next sign-in; after a
    // deletion nothing can use them), then the local sign-out.
    void accountDeleted();
    // A fresh sign-in form for the next time the sign-in screen is shown.
    void renewSignIn() { m_signIn->reset(); }
    // The quit: calls off the work of every model and stops the runner; done runs on the GUI
    // thread once the runner has ended or limit has passed.
    void quit(std::chrono::milliseconds limit, std::function<void()> done);

private:
    // Puts model in the list that a sign-out resets and the quit ends.
    template <typename Model>
    std::shared_ptr<Model> keep(std::shared_ptr<Model> model) {
        m_models.push_back(model);
        return model;
    }
    void resetModels();
    void follow();
    void followInbox();

    MainQueue& m_queue;
    std::unique_ptr<ThreadPool> m_ownPool;
    WorkPool* m_pool;
    WorkScope m_account; // the signed-in account's work that outlives its page: renewed at each sign-out
    std::unique_ptr<FirebaseSession> m_session;
    ApiClient m_api;
    Navigation m_navigation;
    WallClock m_clock;
    LinkOpener m_links;
    Observable<std::int64_t> m_openCount{0};
    Observable<bool> m_restoring{false};
    std::shared_ptr<ComputersModel> m_runners;
    std::shared_ptr<InboxModel> m_inbox;
    std::shared_ptr<SettingsModel> m_settings;
    std::shared_ptr<SidebarModel> m_sidebar;
    std::shared_ptr<SignInModel> m_signIn;
    std::shared_ptr<RunnerHost> m_host;
    std::shared_ptr<ConnectModel> m_connect;
    std::shared_ptr<MainWindowModel> m_mainWindow;
    std::shared_ptr<TrayPopupModel> m_tray;
    std::unique_ptr<LocalPushSource> m_pushSource;
    std::shared_ptr<PushController> m_push;
    // Every model above and each section's own, the inbox first.
    std::vector<std::shared_ptr<ScreenModel>> m_models;
    std::map<std::type_index, std::shared_ptr<ScreenModel>> m_sectionModels;
    ProjectPages m_pages;
    std::vector<RoleActivity> m_shownActivity; // what the sidebar was last given
    std::shared_ptr<Transport> m_transport;
    std::unique_ptr<ThisComputerKeys> m_connectorKeys;
    std::unique_ptr<ThisComputerSignIn> m_connectorSignIn;
    std::unique_ptr<SecretClipboard> m_secretClipboard;
    WorkScope m_scope; // the graph's own work: the keyring's reads and sign-outs
    std::unique_ptr<HeapTrim> m_heapTrim;
    std::vector<Subscription> m_subscriptions;
    bool m_following = false;
    std::optional<std::string> m_followed;
    std::unique_ptr<SoftwareUpdates> m_updates; // last: it is built on all of the above
};

template <typename Model>
std::shared_ptr<Model> AppServices::sectionModel() {
    auto& made = m_sectionModels[std::type_index(typeid(Model))];
    if (!made)
        made = keep(Model::create(modelServices()));
    return std::static_pointer_cast<Model>(made);
}

}
