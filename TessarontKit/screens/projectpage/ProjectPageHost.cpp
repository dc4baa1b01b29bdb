#include "TessarontKit/screens/projectpage/ProjectPageHost.h"

#include "TessarontKit/projectpage/ProjectPageModel.h"
#include "TessarontKit/screens/projectpage/ProjectPageView.h"
#include "TessarontKit/shell/AppServices.h"

#include <QDesktopServices>
#include <QUrl>
#include <QVBoxLayout>

namespace tessaront {

namespace {

// The computer's name when the account's list is loaded and holds exactly one.
std::optional<std::string> onlyComputer(const RunnersModel& runners) {
    const auto& listed = runners.state().runners;
    if (!listed || listed->size() != 1)
        return std::nullopt;
    return listed->front().machineName;
}

}

ProjectPageHost::ProjectPageHost(AppServices& services, SheetHost& sheets, const std::string& projectId,
                                 InboxClock clock, QWidget* parent)
    : QWidget(parent), m_services(services) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto model = m_services.projectPage(projectId);
    ProjectPageView::Context context;
    context.computer = onlyComputer(*m_services.runners());
    context.onBack = [this] { m_services.navigation().closeProject(); };
    context.clock = std::move(clock);
    context.work.emplace(m_services.work());
    bool running = m_services.host() && m_services.host()->running().get();
    context.keys = running ? &m_services.connectorKeys() : nullptr;
    context.signer = running ? m_services.connectorSignIn() : nullptr;
    context.iconTransport = m_services.transport();
    context.openLink = [](const std::string& address) {
        QDesktopServices::openUrl(QUrl(QString::fromStdString(address)));
    };
    m_page = new ProjectPageView(model, sheets, std::move(context), this);
    layout->addWidget(m_page);
    m_subscriptions.push_back(m_services.inbox()->observe([this] { feedActivity(); }));
    // Keys, allowed commands and sign-ins are this computer's only while its runner runs.
    if (m_services.host())
        m_subscriptions.push_back(m_services.host()->running().observe([this] {
            bool on = m_services.host()->running().get();
            m_page->setServices(on ? &m_services.connectorKeys() : nullptr, on ? m_services.connectorSignIn() : nullptr);
        }));
    feedActivity();
    model->start();
}

ProjectPageHost::~ProjectPageHost() = default;

void ProjectPageHost::feedActivity() { m_page->setActivity(m_services.inbox()->state().activity); }

}
