// MainWindow: the application's one window. Its content is the sign-in screen, the
// connect-this-computer screen or the main view, as the kit's main window model says; closing it
// only hides it. It tells the model when it becomes active or inactive.
#pragma once

#include "TessarontKit/app/Observable.h"
#include "TessarontKit/shell/WindowContent.h"

#include <QMainWindow>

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

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void update();

    AppServices& m_services;
    // The window's one sheet host; the main view's screens present their sheets through it.
    std::unique_ptr<SheetHost> m_sheets;
    QStackedWidget* m_stack = nullptr;
    std::optional<WindowContent> m_content;
    std::vector<Subscription> m_subscriptions;
    std::uint64_t m_showRequests = 0;
    class QMenu* m_menu = nullptr;
    class QAction* m_quitAction = nullptr;
};

}
