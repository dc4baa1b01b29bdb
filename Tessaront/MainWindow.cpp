#include "Tessaront/MainWindow.h"

#include "TessarontScreens/account/SignInView.h"
#include "TessarontScreens/mainview/MainView.h"
#include "TessarontScreens/computers/ConnectThisComputerView.h"
#include "TessarontScreens/controls/SheetHost.h"
#include "TessarontScreens/controls/Styling.h"
#include "TessarontKit/composition/AppServices.h"
#include "TessarontKit/mainview/MainViewText.h"
#include "foundation/system/ThisComputer.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QMenuBar>
#include <QStackedWidget>
#include <QTimer>
#include <QWindow>

#include <utility>

namespace tessaront {

MainWindow::MainWindow(AppServices& services, std::function<void()> quit)
    : m_services(services), m_sheets(std::make_unique<SheetHost>(*this)), m_firstScreenPost(new QObject(this)) {
    setWindowTitle(Styling::text(MainViewText::productName));
    setObjectName("main");
    resize(1280, 800);
    setMinimumSize(960, 600);
    auto* menu = menuBar()->addMenu(Styling::text(MainViewText::applicationMenu));
    m_menu = menu;
    auto* quitAction = menu->addAction(Styling::text(MainViewText::quitMenuItem));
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

void MainWindow::afterFirstScreen(std::function<void()> work, std::chrono::milliseconds limit) {
    m_firstScreenWork = std::move(work);
    // A paint is asked of the window itself (a change of page) or comes with its exposure (the
    // first showing, watched from the show on); the work is posted as that paint begins, so it
    // runs once the paint is on screen.
    installEventFilter(this);
    QTimer::singleShot(limit, this, [this] { runFirstScreenWork(); });
}

void MainWindow::runFirstScreenWork() {
    if (auto work = std::exchange(m_firstScreenWork, nullptr))
        work();
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (m_firstScreenWork)
        windowHandle()->installEventFilter(this);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    // A paint asked of a window the display has not exposed yet puts nothing on screen: its
    // first frame comes with the exposure.
    auto* handle = windowHandle();
    bool exposed = handle && handle->isExposed();
    bool painting = exposed && ((watched == this && event->type() == QEvent::UpdateRequest) ||
                                (watched == handle && event->type() == QEvent::Expose));
    if (painting && m_firstScreenWork && m_content != WindowContent::restoring) {
        removeEventFilter(this);
        handle->removeEventFilter(this);
        QMetaObject::invokeMethod(m_firstScreenPost, [this] { runFirstScreenWork(); }, Qt::QueuedConnection);
    }
    return QMainWindow::eventFilter(watched, event);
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
    // Laid out now, before it is painted: a paint already asked for (the window's first) would
    // otherwise show the page before its layouts settle, and paint it again once they have.
    if (isVisible())
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

}
