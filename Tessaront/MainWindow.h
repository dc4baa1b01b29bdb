// MainWindow: the application's one window. Its content is the sign-in screen, the
// connect-this-computer screen or the main view, as the signed-in user and the computers list
// say; closing it only hides it. It keeps the launcher badge on the open count.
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
class LoginItem;
class RunnerHost;

class MainWindow : public QMainWindow {
public:
    // The launcher badge: the count it follows and what shows a count on it.
    struct Badge {
        const Observable<std::int64_t>& count;
        std::function<void(std::int64_t)> show;
    };

    // quit runs the application's one quit path (the menu's Quit).
    MainWindow(AppServices& services, std::shared_ptr<RunnerHost> host, LoginItem& loginItem, std::function<void()> quit,
               Badge badge);
    ~MainWindow() override;

    std::optional<WindowContent> content() const { return m_content; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void update();

    AppServices& m_services;
    std::shared_ptr<RunnerHost> m_host;
    LoginItem& m_loginItem;
    QStackedWidget* m_stack = nullptr;
    std::optional<WindowContent> m_content;
    bool m_active = false; // whether the window was active, as of the main view's last look
    Badge m_badge;
    std::vector<Subscription> m_subscriptions;
};

}
