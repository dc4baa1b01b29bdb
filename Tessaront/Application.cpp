#include "Tessaront/Application.h"

#include "Tessaront/MainWindow.h"
#include "Tessaront/platform/CloseNotice.h"
#include "Tessaront/platform/LauncherBadge.h"
#include "Tessaront/platform/QuitSignals.h"
#include "Tessaront/platform/SingleInstance.h"
#include "TessarontKit/computers/LoopRunnerStart.h"
#include "TessarontKit/service/Transport.h"
#include "TessarontKit/shell/QuietStart.h"
#include "foundation/files/Resources.h"
#include "TessarontRunner/process/LoginPath.h"

#include <QApplication>
#include <QSystemTrayIcon>
#include <QUrl>

namespace tessaront {

namespace {

constexpr auto quitLimit = std::chrono::seconds(15);

std::filesystem::path rolesFolder() {
    return Resources::folder().value_or(std::filesystem::path("share/tessaront")) / "roles";
}

}

Application::Application() : m_checks(CachedExecutorChecks::hostTimeToLive, CachedExecutorChecks::probingRead()) {
    UserDefaults defaults(UserDefaults::standardFile());
    bool quiet = takeQuietStart(defaults);
    auto transport = std::make_shared<HTTPClientTransport>();
    auto apiURL = apiBaseURL();
    m_services = std::make_unique<AppServices>(AppServices::Platform{m_queue, m_secrets, transport, &m_browser, &m_apple,
                                                                     AccountServiceConfig::fromResources(), apiURL});

    RunnerHost::Services host{m_queue, m_services->worker(), m_secrets, m_log};
    host.apiURL = apiURL;
    host.installPath = [] { installLoginPath(); };
    host.probe = [read = CachedExecutorChecks::probingRead()] { return read(std::stop_token{}); };
    host.machineName = [] { return ThisComputer::machineName(); };
    host.pair = ThisComputer::pairing(apiURL, m_client);
    host.makeStart = ThisComputer::loopStarts(
        {m_client, m_checks, m_log, m_secrets, TESSARONT_VERSION, rolesFolder(), ThisComputer::workRoot()});
    m_host = RunnerHost::create(std::move(host));

    m_window = std::make_unique<MainWindow>(
        *m_services, m_host, m_autostart, [this] { quit(); },
        MainWindow::Badge{m_services->openCount(), [](std::int64_t count) { LauncherBadge::show(count); }});
    m_closeNotice = std::make_unique<CloseNotice>(*m_window, CloseNotice::Platform{[] { return QSystemTrayIcon::isSystemTrayAvailable(); },
                                                                          QDBusConnection::sessionBus(), UserDefaults::standardFile()});
    m_subscriptions.push_back(m_services->openCount().observe(
        [this] { m_services->sidebar()->setCount(m_services->openCount().get()); }));
    m_subscriptions.push_back(m_services->runners()->runners().observe([this] {
        m_services->sidebar()->setRunners(m_services->runners()->runners().get().value_or(std::vector<Runner>{}));
    }));
    m_subscriptions.push_back(m_services->session().observeUser([this] { follow(); }));
    m_services->sidebar()->start();

    m_instance = std::make_unique<SingleInstance>([this](const QStringList& arguments) { handleArguments(arguments); });
    m_signals = std::make_unique<QuitSignals>([this] { quit(); });
    QObject::connect(qApp, &QGuiApplication::commitDataRequest, &m_context, [this] { quit(); });

    // After an automatic update the application comes back without its window; a second start
    // (or a URL handed over) shows it.
    if (!quiet)
        m_window->show();
    // The kept session is read from the keyring off the GUI thread, once the window is up: the
    // keyring library is loaded then, not on the way to the first frame. The user arrives observed.
    auto* session = &m_services->session();
    m_services->worker().run(
        std::weak_ptr<RunnerHost>(m_host), [session](const CancellationToken&) { session->restore(); },
        [](RunnerHost&, Outcome<void>) {});
    follow();
}

Application::~Application() {
    m_subscriptions.clear();
    m_window.reset();
}

void Application::follow() {
    const auto& user = m_services->session().user().get();
    auto id = user ? std::optional<std::string>(user->uid) : std::nullopt;
    if (m_following && id == m_followed)
        return;
    m_following = true;
    m_followed = id;
    // When signed in, the host loads the account's computers into the model itself.
    m_host->follow(id.has_value(), m_services->runners());
}

void Application::handleArguments(const QStringList& arguments) {
    for (const auto& argument : arguments) {
        QUrl url(argument);
        if (url.scheme() == QString::fromUtf8(AppleWebSignIn::callbackScheme.data(),
                                               qsizetype(AppleWebSignIn::callbackScheme.size())))
            m_apple.deliver(argument.toStdString());
    }
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

void Application::quit() {
    if (m_quitting)
        return;
    m_quitting = true;
    // The runner's loop ends on a thread of the host's; the GUI keeps answering meanwhile.
    m_host->stopAndWait(quitLimit, [] { QCoreApplication::quit(); });
}

}
