// AppServices: the application's composition root. It builds the account session, the one
// ApiClient, the models the screens read, and carries the signed-out action every model calls
// and the two sign-outs. Created once on the GUI thread and kept for the life of the process.
#pragma once

#include "TessarontKit/account/FirebaseSession.h"
#include "TessarontKit/account/SettingsModel.h"
#include "TessarontKit/account/SignInModel.h"
#include "TessarontKit/app/Observable.h"
#include "TessarontKit/shell/SidebarModel.h"
#include "TessarontKit/app/Worker.h"
#include "TessarontKit/computers/RunnersModel.h"
#include "TessarontKit/service/ApiClient.h"

#include <memory>
#include <optional>

namespace tessaront {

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
    };

    explicit AppServices(Platform platform);
    ~AppServices();
    AppServices(const AppServices&) = delete;
    AppServices& operator=(const AppServices&) = delete;

    FirebaseSession& session() { return *m_session; }
    const ApiClient& api() const { return m_api; }
    Worker& worker() { return m_worker; }
    const std::shared_ptr<RunnersModel>& runners() const { return m_runners; }
    const std::shared_ptr<SettingsModel>& settings() const { return m_settings; }
    const std::shared_ptr<SidebarModel>& sidebar() const { return m_sidebar; }
    const std::shared_ptr<SignInModel>& signIn() const { return m_signIn; }
    // The open escalations of the inbox (the inbox comes in a later version: 0 until then).
    const Observable<std::int64_t>& openCount() const { return m_openCount; }

    // What every model calls when the service no longer accepts the user: signs out and empties
    // the models, so the next account never sees this one's data or badge.
    void signedOut();
    // Signs out and empties the models (the push device has nothing to unregister on Linux).
    void signOut();
    void signOutLocally();

    // A fresh sign-in form for the next time the sign-in screen is shown.
    void renewSignIn();

private:
    void resetModels();

    MainQueue& m_queue;
    std::unique_ptr<FirebaseSession> m_session;
    ApiClient m_api;
    std::shared_ptr<RunnersModel> m_runners;
    std::shared_ptr<SettingsModel> m_settings;
    std::shared_ptr<SidebarModel> m_sidebar;
    std::shared_ptr<SignInModel> m_signIn;
    Observable<std::int64_t> m_openCount{0};
    std::shared_ptr<int> m_alive = std::make_shared<int>(0); // the owner of work posted for the graph itself
    Worker m_worker; // last: its threads end before the session and models they use
};

}
