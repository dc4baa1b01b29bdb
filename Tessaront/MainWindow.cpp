#include "Tessaront/MainWindow.h"

#include "TessarontKit/screens/account/SignInView.h"
#include "TessarontKit/screens/app/MainView.h"
#include "TessarontKit/screens/computers/ConnectThisComputerView.h"
#include "TessarontKit/screens/controls/SheetHost.h"
#include "TessarontKit/screens/controls/Styling.h"
#include "TessarontKit/shell/AppServices.h"
#include "TessarontKit/shell/ShellText.h"
#include "foundation/system/ThisComputer.h"

#include <QCloseEvent>
#include <QEvent>
#include <QMenuBar>
#include <QStackedWidget>

namespace tessaront {

MainWindow::MainWindow(AppServices& services, std::function<void()> quit)
    : m_services(services), m_sheets(std::make_unique<SheetHost>(*this)) {
    setWindowTitle(Styling::text(ShellText::productName));
    setObjectName("main");
    resize(1280, 800);
    setMinimumSize(960, 600);
    auto* menu = menuBar()->addMenu(Styling::text(ShellText::applicationMenu));
    m_menu = menu;
    auto* quitAction = menu->addAction(Styling::text(ShellText::quitMenuItem));
    m_quitAction = quitAction;
    quitAction->setShortcut(QKeySequence::Quit);
    connect(quitAction, &QAction::triggered, this, [quit] { quit(); });

    m_stack = new QStackedWidget(this);
    setCentralWidget(m_stack);
    m_subscriptions.push_back(m_services.mainWindow()->observe([this] { update(); }));
    // The tray, a notification or a later start asks for the window: it comes forward.
    m_subscriptions.push_back(m_services.navigation().observe([this] {
        auto requests = m_services.navigation().state().showRequests;
        if (requests == m_showRequests)
            return;
        m_showRequests = requests;
        bringForward();
    }));
    m_showRequests = m_services.navigation().state().showRequests;
    m_services.mainWindow()->windowActive(isActiveWindow());
    update();
}

MainWindow::~MainWindow() = default;

void MainWindow::addCommand(const QString& title, std::function<void()> action) {
    auto* command = new QAction(title, m_menu);
    m_menu->insertAction(m_quitAction, command);
    connect(command, &QAction::triggered, this, [action = std::move(action)] {
        if (action)
            action();
    });
}

void MainWindow::bringForward() {
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // The application and its runner keep going; only Quit ends them.
    hide();
    event->ignore();
}

void MainWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange)
        m_services.mainWindow()->windowActive(isActiveWindow());
}

void MainWindow::update() {
    auto next = m_services.mainWindow()->state().content;
    if (next == m_content)
        return;
    m_content = next;
    // A sheet belongs to the page it was opened over.
    m_sheets->dismiss();

    QWidget* page = nullptr;
    switch (next) {
    case WindowContent::restoring:
        page = new QWidget(m_stack); // the window's background only, until the user is known
        break;
    case WindowContent::signIn:
        m_services.renewSignIn();
        page = new SignInView(m_services.signIn(), m_stack);
        break;
    case WindowContent::connectThisComputer:
        page = new ConnectThisComputerView(m_services.connect(), QString::fromStdString(ThisComputer::machineName()),
                                           QString::fromStdString(ThisComputer::operatingSystem()), {}, m_stack);
        break;
    case WindowContent::mainView:
        page = new MainView(m_services, *m_sheets, m_stack);
        break;
    }
    auto* old = m_stack->currentWidget();
    m_stack->addWidget(page);
    m_stack->setCurrentWidget(page);
    if (old) {
        m_stack->removeWidget(old);
        old->deleteLater();
    }
}

}
