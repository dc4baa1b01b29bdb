// Application: the application's delegate. It gives the service graph this computer's platform
// pieces, owns it and the main window for the life of the process, takes URLs handed over by
// later starts, and runs the one quit path
// (menu, SIGTERM, SIGINT, session end, an installed update), which waits for the runner at most
// 15 seconds and lets go of the single instance at its end.
#pragma once

#include "TessarontScreens/controls/DesktopClipboard.h"
#include "TessarontKit/composition/AppServices.h"
#include "Tessaront/platform/AppleCallbackBrowser.h"
#include "Tessaront/platform/DesktopBrowser.h"
#include "Tessaront/platform/FreedesktopNotifier.h"
#include "Tessaront/platform/QtMainQueue.h"
#include "Tessaront/platform/XDGAutostart.h"
#include "foundation/net/HTTPClient.h"
#include "foundation/secrets/KeychainSecretStore.h"
#include "TessarontRunner/agents/ExecutorChecks.h"
#include "TessarontRunner/loop/RunnerLog.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tessaront {

class CloseNotice;
class MainWindow;
class QuitSignals;
class SingleInstance;
class TrayIcon;

class Application {
public:
    // instance: this start, the running instance, whose later starts' arguments it takes;
    // version: the version of this program.
    Application(std::unique_ptr<SingleInstance> instance, std::string version);
    ~Application();

    // Takes the arguments of this or a later start: a URL of the application's scheme goes to
    // the waiting Sign in with Apple; a later start, or one with arguments, shows the window.
    void handleArguments(const QStringList& arguments);
    // The one quit path; a second call while quitting does nothing. afterwards runs at its very
    // end, once this instance has let go of the single instance.
    void quit(std::function<void()> afterwards = {});

private:
    // What the first screen does not need: the tray, the window's icon, the notification server.
    void startDesktop();

    std::string m_version;
    QObject m_context;
    QtMainQueue m_queue{&m_context};
    KeychainSecretStore m_secrets;
    FileRunnerLog m_log{FileRunnerLog::defaultPath()};
    HTTPClient m_client;
    DesktopBrowser m_browser{&m_context};
    AppleCallbackBrowser m_apple{m_browser};
    XDGAutostart m_autostart = XDGAutostart::current();
    CachedExecutorChecks m_checks;
    FreedesktopNotifier m_notifier;
    DesktopClipboard m_clipboard;
    std::unique_ptr<AppServices> m_services;
    std::unique_ptr<WorkScope> m_desktopWork; // connecting the notifier to the session bus
    std::unique_ptr<MainWindow> m_window;
    std::unique_ptr<CloseNotice> m_closeNotice;
    std::unique_ptr<TrayIcon> m_tray;
    std::unique_ptr<SingleInstance> m_instance;
    std::unique_ptr<QuitSignals> m_signals;
    bool m_quitting = false;
};

}
