#include "Tessaront/Application.h"

#include "Tessaront/MainWindow.h"
#include "Tessaront/platform/AppIcon.h"
#include "Tessaront/platform/CloseNotice.h"
#include "Tessaront/platform/LauncherBadge.h"
#include "Tessaront/platform/QuitSignals.h"
#include "Tessaront/platform/SingleInstance.h"
#include "Tessaront/platform/TrayIcon.h"
#include "Tessaront/platform/Updater.h"
#include "TessarontKit/updates/UpdateText.h"
#include "TessarontKit/tray/TrayPopupModel.h"
#include "TessarontKit/hosting/LoopRunnerStart.h"
#include "foundation/system/ThisComputer.h"
#include "TessarontKit/service/Transport.h"
#include "TessarontKit/updates/QuietStart.h"
#include "foundation/files/Resources.h"
#include "TessarontRunner/process/LoginPath.h"

#include <QAction>
#include <QApplication>
#include <QProcess>
#include <QDBusConnection>
#include <QSystemTrayIcon>
#include <QUrl>

namespace tessaront {

namespace {

constexpr auto quitLimit = std::chrono::seconds(15);
// The latest start of what the first screen does not need, for a window that is never exposed.
constexpr auto firstScreenLimit = std::chrono::seconds(1);

std::filesystem::path rolesFolder() {
    return Resources::folder().value_or(std::filesystem::path("share/tessaront")) / "roles";
}

}

Application::Application(std::unique_ptr<SingleInstance> instance, std::string version)
    : m_version(std::move(version)), m_checks(CachedExecutorChecks::hostTimeToLive, CachedExecutorChecks::probingRead()) {
    UserDefaults defaults(UserDefaults::standardFile());
    bool quiet = takeQuietStart(defaults);
    auto transport = std::make_shared<HTTPClientTransport>();
    auto apiURL = apiBaseURL();
    AppServices::Platform platform{m_queue, m_secrets, transport, &m_browser, &m_apple, AccountServiceConfig::fromResources(),
                                   apiURL};
    platform.runnerLog = &m_log;
    platform.hostPieces = [this, apiURL](RunnerHost::Services& host) {
        host.installPath = [] { installLoginPath(); };
        host.probe = [read = CachedExecutorChecks::probingRead()](std::stop_token stop) { return read(stop); };
        host.machineName = [] { return ThisComputer::machineName(); };
        host.pair = RunnerComposition::pairing(apiURL, m_client);
        host.makeStart = RunnerComposition::loopStarts(
            {m_client, m_checks, m_log, m_secrets, m_version, rolesFolder(), RunnerComposition::workRoot()});
    };
    platform.loginItem = &m_autostart;
    platform.showBadge = [](std::int64_t count) { LauncherBadge::show(count); };
    platform.notifier = &m_notifier;
    platform.clipboard = &m_clipboard;
    platform.quit = [this] { quit(); };
    platform.updater = [this, transport](AppServices& services) -> std::unique_ptr<SoftwareUpdates> {
        auto executable = Resources::runningExecutable();
        auto resources = Resources::folder();
        auto config = executable && resources ? Updater::configure(*resources / "Info.json", *executable, m_version)
                                              : Updater::Configuration{};
        auto updater = std::make_unique<Updater>(Updater::Setup{
            services.work(), m_log, transport, std::move(config), UserDefaults::standardFile(),
            [](const std::filesystem::path& program) {
                return QProcess::startDetached(QString::fromStdString(program.string()), {});
            },
            [this](std::function<void()> afterwards) { quit(std::move(afterwards)); },
            [this]() -> SheetHost* { return m_window && m_window->isVisible() ? &m_window->sheets() : nullptr; }});
        // Idle: no window on screen (shown or minimised) and no agent working.
        auto host = services.host();
        updater->setTests(
            [this, host] {
                return m_window && !m_window->isVisible() && !m_window->isMinimized() && !host->agentsWorking();
            },
            [host] { return host->agentsWorking(); });
        return updater;
    };
    m_services = std::make_unique<AppServices>(std::move(platform));
    m_desktopWork = std::make_unique<WorkScope>(m_queue, m_services->work().pool);
    // The kept session is read from the keyring on the work pool while the window is built: the
    // window opens on its background, not on a sign-in screen it would replace at once, and shows
    // the user's screen as soon as the keyring answers. The user arrives observed.
    m_services->restoreSession();

    m_window = std::make_unique<MainWindow>(*m_services, [this] { quit(); });
    m_closeNotice = std::make_unique<CloseNotice>(
        *m_window, CloseNotice::Platform{[] { return QSystemTrayIcon::isSystemTrayAvailable(); },
                                         [] { return QDBusConnection::sessionBus(); }, UserDefaults::standardFile()});
    m_instance = std::move(instance);
    m_instance->onReceived([this](const QStringList& arguments) { handleArguments(arguments); });
    m_signals = std::make_unique<QuitSignals>([this] { quit(); });
    QObject::connect(qApp, &QGuiApplication::commitDataRequest, &m_context, [this] { quit(); });

    auto* updates = m_services->updates();
    m_window->addCommand(QString::fromStdString(std::string(UpdateText::command)), [updates] { updates->check(); });
    updates->start();

    // The tray, the window's icon and the notification server wait until the first screen is
    // on screen; after an automatic update the application comes back without its window (a
    // second start, or a URL handed over, shows it), and the tray comes at once.
    m_window->afterFirstScreen([this] { startDesktop(); }, quiet ? std::chrono::milliseconds(0) : firstScreenLimit);
    if (!quiet)
        m_window->show();
}

void Application::startDesktop() {
    if (m_quitting)
        return;
    QApplication::setWindowIcon(AppIcon::icon());
    m_tray = std::make_unique<TrayIcon>(m_services->tray());
    // Connecting to the session bus blocks (where none is set, D-Bus is autolaunched first).
    m_desktopWork->run([](const CancellationToken&) { return QDBusConnection::sessionBus(); },
                       [this](Outcome<QDBusConnection> bus) { m_notifier.attach(bus.get()); });
}

Application::~Application() {
    m_tray.reset();
    m_window.reset();
}

void Application::handleArguments(const QStringList& arguments) {
    for (const auto& argument : arguments) {
        QUrl url(argument);
        if (url.scheme() == QString::fromUtf8(AppleWebSignIn::callbackScheme.data(),
                                               qsizetype(AppleWebSignIn::callbackScheme.size())))
            m_apple.deliver(argument.toStdString());
    }
    m_window->bringForward();
}

void Application::quit(std::function<void()> afterwards) {
    if (m_quitting)
        return;
    m_quitting = true;
    // The runner's loop ends on a thread of the host's; the GUI keeps answering meanwhile. Then the
    // event loop ends outright: Qt's own quit first closes every window and gives up when one
    // stays, and the main window only hides on a close, a sheet may refuse one, and an XEmbed
    // tray's icon is a window of ours that stays shown while the main window does.
    m_services->quit(quitLimit, [this, afterwards = std::move(afterwards)] {
        // From here on a start runs as the instance instead of handing over to one that ends.
        m_instance.reset();
        if (afterwards)
            afterwards();
        QCoreApplication::exit(0);
    });
}

}
