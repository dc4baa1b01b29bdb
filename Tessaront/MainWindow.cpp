#include "Tessaront/MainWindow.h"

#include "TessarontKit/shell/AppServices.h"
#include "TessarontKit/computers/ConnectModel.h"
#include "TessarontKit/computers/LoopRunnerStart.h"
#include "TessarontKit/screens/account/SignInView.h"
#include "TessarontKit/screens/app/MainView.h"
#include "TessarontKit/screens/computers/ConnectThisComputerView.h"

#include <QCloseEvent>
#include <QEvent>
#include <QMenuBar>
#include <QStackedWidget>

namespace tessaront {

MainWindow::MainWindow(AppServices& services, std::shared_ptr<RunnerHost> host, LoginItem& loginItem,
                       std::function<void()> quit, Badge badge)
    : m_services(services), m_host(std::move(host)), m_loginItem(loginItem), m_badge(std::move(badge)) {
    setWindowTitle("Tessaront");
    setObjectName("main");
    resize(1280, 800);
    setMinimumSize(960, 600);
    auto* menu = menuBar()->addMenu("&Tessaront");
    auto* quitAction = menu->addAction("&Quit");
    quitAction->setShortcut(QKeySequence::Quit);
    connect(quitAction, &QAction::triggered, this, [quit] { quit(); });

    m_stack = new QStackedWidget(this);
    setCentralWidget(m_stack);
    m_subscriptions.push_back(m_services.session().observeUser([this] { update(); }));
    m_subscriptions.push_back(m_services.runners()->runners().observe([this] { update(); }));
    // Every change of the count reaches the badge, a reset to 0 after a sign-out too, so the next
    // account never sees the last one's count.
    m_subscriptions.push_back(m_badge.count.observe([this] { m_badge.show(m_badge.count.get()); }));
    update();
}

MainWindow::~MainWindow() = default;

void MainWindow::closeEvent(QCloseEvent* event) {
    // The application and its runner keep going; only Quit ends them.
    hide();
    event->ignore();
}

void MainWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::ActivationChange || m_content != WindowContent::mainView)
        return;
    // Coming back to the window shows the computers as they are now; the state the window had
    // when the main view appeared is no change.
    bool active = isActiveWindow();
    if (active == m_active)
        return;
    m_active = active;
    if (active)
        m_services.runners()->refresh();
}

void MainWindow::update() {
    auto user = m_services.session().user().get() ? SignedIn::yes : SignedIn::no;
    const auto& listed = m_services.runners()->runners().get();
    auto computers = !listed ? ComputersListed::notLoaded : listed->empty() ? ComputersListed::none : ComputersListed::some;
    auto next = windowContent(user, computers);
    if (next == m_content)
        return;
    m_content = next;

    QWidget* page = nullptr;
    switch (next) {
    case WindowContent::signIn:
        m_services.renewSignIn();
        page = new SignInView(m_services.signIn(), m_stack);
        break;
    case WindowContent::connectThisComputer: {
        auto model = ConnectModel::create(m_host, m_services.runners(), m_loginItem, [] {});
        page = new ConnectThisComputerView(model, QString::fromStdString(ThisComputer::machineName()),
                                           QString::fromStdString(ThisComputer::operatingSystem()), {}, m_stack);
        break;
    }
    case WindowContent::mainView:
        page = new MainView(m_services.sidebar(), m_stack);
        break;
    }
    auto* old = m_stack->currentWidget();
    m_stack->addWidget(page);
    m_stack->setCurrentWidget(page);
    if (old) {
        m_stack->removeWidget(old);
        old->deleteLater();
    }
    if (next == WindowContent::mainView) {
        // The main view's first load: the computers as they are now.
        m_active = isActiveWindow();
        m_services.runners()->refresh();
        // The count present when the main view comes on screen is shown at once, not only its
        // next change.
        m_badge.show(m_badge.count.get());
    }
}

}
