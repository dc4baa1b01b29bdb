/*
 * Puts either the project list or the open project's page on a stack, as the navigation's state
 * says. Clicks in the list switch nothing here: they change the navigation, whose observer runs
 * render(), which builds or discards the page and passes the sheet request on to the binding. The
 * binding calls makeNewProject() for the sheet's content and, once the sheet goes away, tells the
 * navigation and loads the inbox again.
 */
#include "TessarontKit/screens/projects/ProjectsSection.h"

#include "TessarontKit/computers/RunnersModel.h"
#include "TessarontKit/inbox/InboxModel.h"
#include "TessarontKit/projects/NewProjectModel.h"
#include "TessarontKit/screens/controls/PageContext.h"
#include "TessarontKit/screens/controls/SheetBinding.h"
#include "TessarontKit/screens/controls/Spacing.h"
#include "TessarontKit/screens/controls/Styling.h"
#include "TessarontKit/screens/controls/TessarontButton.h"
#include "TessarontKit/screens/projects/NewProjectSheet.h"
#include "TessarontKit/screens/projects/ProjectsView.h"
#include "TessarontKit/shell/Navigation.h"

#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace tessaront {

// The binding's callbacks read m_services and m_context, which are declared, and so initialised,
// before m_newProject; keep that order in the class.
ProjectsSection::ProjectsSection(Services services, PageContext& context, QWidget* parent)
    : QWidget(parent), m_services(std::move(services)), m_context(context),
      m_newProject(context.sheets, [this](SheetRequest) { return makeNewProject(); },
                   [this](SheetRequest) {
                       // The list loads again, so a created project shows in it.
                       m_context.navigation.sheetClosed();
                       m_services.inbox->load();
                   }) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget(this);
    layout->addWidget(m_stack);
    auto& navigation = m_context.navigation;
    m_list = new ProjectsView(
        m_services.inbox, false, [&navigation] { navigation.askForSheet(SheetRequest::newProject); },
        [&navigation](const Project& project) { navigation.openProject(project.id); }, m_context.clock, m_stack);
    m_stack->addWidget(m_list);
    m_subscriptions.push_back(navigation.observe([this] { render(); }));
    // Shows what the navigation already holds, such as a project opened before this section was
    // built.
    render();
}

ProjectsSection::~ProjectsSection() = default;

QWidget* ProjectsSection::projectPage() const { return m_stack->currentWidget() == m_list ? nullptr : m_page; }

NewProjectSheet* ProjectsSection::newProjectSheet() const {
    auto* dialog = m_context.sheets.dialog();
    return dialog ? dialog->findChild<NewProjectSheet*>() : nullptr;
}

void ProjectsSection::render() {
    const auto& state = m_context.navigation.state();
    // The page is rebuilt only when the open id changes; other navigation changes, such as a sheet
    // request, leave it and what it shows alone. Going from project "a" to "b" discards a's page
    // and builds b's; going from "a" to none only discards.
    if (state.openProject != m_pageProject) {
        m_pageProject = state.openProject;
        if (m_page) {
            m_stack->removeWidget(m_page);
            // The navigation change may come from a handler of the page itself, so the page must
            // live until control is back in the event loop.
            m_page->deleteLater();
            m_page = nullptr;
            // What the page changed shows in the list.
            m_list->reloadAtNextShow();
        }
        if (m_pageProject) {
            m_page = m_services.projectPage(*m_pageProject, m_stack);
            m_stack->addWidget(m_page);
        }
    }
    m_stack->setCurrentWidget(m_page ? m_page : static_cast<QWidget*>(m_list));
    // Another sheet up drops the request rather than queueing it behind that one.
    m_newProject.follow(state.sheet);
}

SheetHost::Sheet ProjectsSection::makeNewProject() {
    // The account's computer names the repository's place when it has exactly one.
    std::optional<std::string> computer;
    // A list that is absent, empty or holds two computers leaves the name unset. The name is
    // copied once, so a later change of the list does not reach an open sheet.
    if (const auto& runners = m_services.runners->state().runners; runners && runners->size() == 1)
        computer = runners->front().machineName;
    auto* sheet = new NewProjectSheet({m_services.newProject(), computer, m_services.chooser, m_services.copySecret},
                                      [this] { m_newProject.close(); });
    // The returned check can be asked after the sheet is destroyed; the guarded pointer is null by
    // then and the answer is yes.
    QPointer<NewProjectSheet> guarded(sheet);
    return {sheet, Styling::text(NewProjectText::title), sheet->primaryButton(), 560, {},
            [guarded] { return !guarded || guarded->mayCancel(); }};
}

}
