#include "TessarontKit/screens/projectpage/ProjectPageHost.h"

#include "TessarontKit/projectpage/ProjectPageModel.h"
#include "TessarontKit/screens/projectpage/ProjectPageView.h"
#include "TessarontKit/shell/AppServices.h"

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
    m_page = new ProjectPageView(model, sheets, std::move(context), this);
    layout->addWidget(m_page);
    m_subscriptions.push_back(m_services.inbox()->observe([this] { feedActivity(); }));
    feedActivity();
    model->start();
}

ProjectPageHost::~ProjectPageHost() = default;

void ProjectPageHost::feedActivity() { m_page->setActivity(m_services.inbox()->state().activity); }

}
