// MainWindow: the application's one window. Its content is the sign-in screen, the
// connect-this-computer screen or the main view, as the signed-in user and the computers list
// say; closing it only hides it.
#pragma once

#include "TessarontKit/app/Observable.h"
#include "TessarontKit/shell/WindowContent.h"

#include <QMainWindow>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QStackedWidget;

namespace tessaront {

class AppServices;
class LoginItem;
class RunnerHost;

class MainWindow : public QMainWindow {
public:
    // quit runs the application's one quit path (the menu's Quit).
    MainWindow(AppServices& services, std::shared_ptr<RunnerHost> host, LoginItem& loginItem, std::function<void()> quit);
    ~MainWindow() override;

    std::optional<WindowContent> content() const { return m_content; }
    // Runs after the content changed (the main view came on screen, for one).
    void setContentChanged(std::function<void(WindowContent)> changed) { m_changed = std::move(changed); }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void update();

    AppServices& m_services;
    std::shared_ptr<RunnerHost> m_host;
    LoginItem& m_loginItem;
    QStackedWidget* m_stack = nullptr;
    std::optional<WindowContent> m_content;
    std::function<void(WindowContent)> m_changed;
    std::vector<Subscription> m_subscriptions;
};

}
