#include "TessarontKit/screens/projectpage/ProjectPageHost.h"

#include "TessarontKit/projectpage/ProjectPageModel.h"
#include "TessarontKit/screens/projectpage/ProjectPageView.h"
#include "TessarontKit/shell/AppServices.h"

#include <QStackedWidget>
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

ProjectPageHost::ProjectPageHost(AppServices& services, SheetHost& sheets,
                                 std::function<QWidget*(QWidget* parent)> makeList, InboxClock clock, QWidget* parent)
    : QWidget(parent), m_services(services), m_sheets(sheets), m_clock(std::move(clock)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget(this);
    layout->addWidget(m_stack);
    m_list = makeList(m_stack);
    m_stack->addWidget(m_list);
    m_subscriptions.push_back(m_services.navigation().observe([this] { follow(); }));
    m_subscriptions.push_back(m_services.inbox()->observe([this] { feedActivity(); }));
    follow();
}

ProjectPageHost::~ProjectPageHost() = default;

void ProjectPageHost::follow() {
    const auto& open = m_services.navigation().state().openProject;
    if (open == m_shown)
        return;
    m_shown = open;
    if (m_page) {
        m_stack->removeWidget(m_page);
        delete m_page;
        m_page = nullptr;
    }
    if (!open) {
        m_stack->setCurrentWidget(m_list);
        return;
    }
    auto model = m_services.projectPage(*open);
    ProjectPageView::Context context;
    context.computer = onlyComputer(*m_services.runners());
    context.onBack = [this] { m_services.navigation().closeProject(); };
    context.clock = m_clock;
    m_page = new ProjectPageView(model, m_sheets, std::move(context), m_stack);
    m_stack->addWidget(m_page);
    m_stack->setCurrentWidget(m_page);
    feedActivity();
    model->start();
}

void ProjectPageHost::feedActivity() {
    if (m_page)
        m_page->setActivity(m_services.inbox()->state().activity);
}

}
