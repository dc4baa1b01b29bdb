#include "Tessaront/MainWindow.h"

#include "TessarontScreens/account/SignInView.h"
#include "TessarontScreens/mainview/MainView.h"
#include "TessarontScreens/computers/ConnectThisComputerView.h"
#include "TessarontScreens/controls/SheetHost.h"
#include "TessarontScreens/controls/Styling.h"
#include "TessarontKit/composition/AppServices.h"
#include "TessarontKit/mainview/MainViewText.h"
#include "foundation/system/ThisComputer.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QMenuBar>
#include <QStackedWidget>
#include <QTimer>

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
    // Neither a paint asked of the window nor its exposure tells that a screen reaches the
    // display: a paint asked while a page settles its layouts may paint nothing, and the frame
    // then comes from a later update. A widget of the page painting does: the window's flush
    // follows it in the same pass, so work posted then runs once the screen is on screen. The
    // widgets' paints are seen by the application's event filters only.
    qApp->installEventFilter(this);
    QTimer::singleShot(limit, this, [this] { runFirstScreenWork(); });
}

void MainWindow::runFirstScreenWork() {
    qApp->removeEventFilter(this);
    if (auto work = std::exchange(m_firstScreenWork, nullptr))
        work();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Paint && m_firstScreenWork && m_content != WindowContent::restoring) {
        auto* page = m_stack->currentWidget();
        auto* painted = qobject_cast<QWidget*>(watched);
        if (page && painted && (painted == page || page->isAncestorOf(painted))) {
            qApp->removeEventFilter(this);
            QMetaObject::invokeMethod(m_firstScreenPost, [this] { runFirstScreenWork(); }, Qt::QueuedConnection);
        }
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
