// The tessaront executable: one instance per user; a later start hands its arguments (a URL of
// the application's scheme) to the running one and exits.
#include "Tessaront/Application.h"
#include "Tessaront/platform/SingleInstance.h"
#include "TessarontScreens/controls/AccessibleScrollArea.h"
#include "TessarontScreens/controls/Theme.h"

#include <QApplication>

#include <fontconfig/fontconfig.h>

#include <memory>
#include <thread>

#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
        std::puts("tessaront " TESSARONT_VERSION);
        return 0;
    }
    // Writing to a peer that went away must fail, not end the process.
    ::signal(SIGPIPE, SIG_IGN);
    // Fontconfig reads its configuration and font caches once, when the window first lays out
    // text; read on a thread of its own while Qt starts, they are ready by then instead of
    // delaying the first frame. Qt's own FcInit then finds them read (were they not yet, it would
    // read them alike; fontconfig keeps the first).
    std::jthread fonts([] { FcInit(); });
    // Without a session bus there is no global menu to offer the menu bar to; asking for one
    // would start a bus daemon on the way to the first frame.
    if (!std::getenv("DBUS_SESSION_BUS_ADDRESS"))
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);
    QApplication application(argc, argv);
    tessaront::Theme::apply(application);
    tessaront::AccessibleScrollArea::install();
    QApplication::setApplicationName("Tessaront");
    QApplication::setDesktopFileName("tessaront");
    QApplication::setQuitOnLastWindowClosed(false);

    auto arguments = QApplication::arguments().mid(1);
    auto instance = std::make_unique<tessaront::SingleInstance>();
    switch (instance->start(arguments)) {
    case tessaront::SingleInstance::Start::handedOver:
        return 0;
    case tessaront::SingleInstance::Start::unreachable:
        std::fputs("Tessaront is already running but did not take the hand-over.\n", stderr);
        return 1;
    case tessaront::SingleInstance::Start::running:
        break;
    }
    tessaront::Application app(std::move(instance), TESSARONT_VERSION);
    if (!arguments.isEmpty())
        app.handleArguments(arguments);
    return QApplication::exec();
}
