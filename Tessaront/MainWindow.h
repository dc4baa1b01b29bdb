// MainWindow: the application's one window. Its content is the sign-in screen, the
// connect-this-computer screen or the main view, as the kit's main window model says; closing it
// only hides it. It tells the model when it becomes active or inactive.
#pragma once

#include "TessarontKit/frame/Observable.h"
#include "TessarontKit/mainview/WindowContent.h"

#include <QMainWindow>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QStackedWidget;

namespace tessaront {

class AppServices;
class SheetHost;

class MainWindow : public QMainWindow {
public:
    // quit runs the application's one quit path (the menu's Quit).
    MainWindow(AppServices& services, std::function<void()> quit);
    ~MainWindow() override;

    std::optional<WindowContent> content() const { return m_content; }
    // Shows the window, restored, raised and active.
    void bringForward();
    // The window's one sheet host.
    SheetHost& sheets() { return *m_sheets; }
    // Adds a command to the application menu, above Quit.
    void addCommand(const QString& title, std::function<void()> action);
    // Runs work once, on the turn of the event loop after the window has first put a screen of
    // its own on screen (not the background it shows while the user is not yet known), or after
    // limit at the latest (a window that is never exposed). What the first screen does not need
    // waits for it.
    void afterFirstScreen(std::function<void()> work, std::chrono::milliseconds limit);

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void update();
    void runFirstScreenWork();

    AppServices& m_services;
    // The window's one sheet host; the main view's screens present their sheets through it.
    std::unique_ptr<SheetHost> m_sheets;
    QStackedWidget* m_stack = nullptr;
    std::optional<WindowContent> m_content;
    std::vector<Subscription> m_subscriptions;
    std::uint64_t m_showRequests = 0;
    std::function<void()> m_firstScreenWork;
    // Takes the first-screen work once its paint begins. Not the window: a page settling its
    // layouts before its first paint sends the window's posted events, and the work would run
    // before that paint.
    QObject* m_firstScreenPost = nullptr;
    class QMenu* m_menu = nullptr;
    class QAction* m_quitAction = nullptr;
};

}
