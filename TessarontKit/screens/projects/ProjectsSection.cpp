#include "TessarontKit/screens/projects/ProjectsSection.h"

#include "TessarontKit/screens/controls/Fonts.h"
#include "TessarontKit/screens/controls/NotYetView.h"
#include "TessarontKit/screens/controls/Palette.h"
#include "TessarontKit/screens/controls/SheetHost.h"
#include "TessarontKit/screens/controls/Styling.h"
#include "TessarontKit/screens/controls/TessarontButton.h"
#include "TessarontKit/screens/controls/TextLink.h"
#include "TessarontKit/screens/projects/NewProjectSheet.h"
#include "TessarontKit/screens/projects/ProjectsView.h"
#include "TessarontKit/shell/AppServices.h"

#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace tessaront {

namespace {

constexpr std::string_view backToProjects = "Projects";

// The open project until the project page takes this place: the way back and its name.
QWidget* plainProjectPage(const std::string& name, Navigation& navigation, QWidget* parent) {
    auto* page = new QWidget(parent);
    Styling::fillBackground(*page, Palette::background());
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(40, 28, 40, 28);
    layout->setSpacing(12);
    auto* back = new TextLink(Styling::text(backToProjects), page);
    QObject::connect(back, &QAbstractButton::clicked, page, [&navigation] { navigation.closeProject(); });
    layout->addWidget(back, 0, Qt::AlignLeft);
    layout->addWidget(new NotYetView(Styling::text(name), page), 1);
    return page;
}

}

ProjectsSection::ProjectsSection(AppServices& services, SheetHost& sheets, InboxClock clock,
                                 RepositoryField::Chooser chooser, QWidget* parent)
    : QWidget(parent), m_services(services), m_sheets(sheets), m_chooser(std::move(chooser)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget(this);
    layout->addWidget(m_stack);
    auto& navigation = m_services.navigation();
    m_list = new ProjectsView(
        m_services.inbox(), false, [&navigation] { navigation.askForSheet(SheetRequest::newProject); },
        [&navigation](const Project& project) { navigation.openProject(project.id); }, std::move(clock), m_stack);
    m_stack->addWidget(m_list);
    m_subscriptions.push_back(navigation.observe([this] { render(); }));
    render();
}

ProjectsSection::~ProjectsSection() = default;

QWidget* ProjectsSection::projectPage() const { return m_stack->currentWidget() == m_list ? nullptr : m_page; }

NewProjectSheet* ProjectsSection::newProjectSheet() const {
    auto* dialog = m_sheets.dialog();
    return dialog ? dialog->findChild<NewProjectSheet*>() : nullptr;
}

void ProjectsSection::render() {
    const auto& state = m_services.navigation().state();
    if (state.openProject != m_pageProject) {
        m_pageProject = state.openProject;
        if (m_page) {
            m_stack->removeWidget(m_page);
            m_page->deleteLater();
            m_page = nullptr;
        }
        if (m_pageProject) {
            std::string name = *m_pageProject;
            for (const auto& project : m_services.inbox()->state().projects)
                if (project.id == *m_pageProject)
                    name = project.name;
            m_page = plainProjectPage(name, m_services.navigation(), m_stack);
            m_stack->addWidget(m_page);
        }
    }
    m_stack->setCurrentWidget(m_page ? m_page : static_cast<QWidget*>(m_list));
    if (state.sheet == SheetRequest::newProject && !m_presenting)
        presentNewProject();
}

void ProjectsSection::presentNewProject() {
    // The account's computer names the repository's place when it has exactly one.
    std::optional<std::string> computer;
    if (const auto& runners = m_services.runners()->state().runners; runners && runners->size() == 1)
        computer = runners->front().machineName;
    auto presentation = std::make_shared<std::optional<SheetHost::Presentation>>();
    auto* sheet = new NewProjectSheet({ProjectRepository(m_services.api()), m_services.work(), computer,
                                       [this] { m_services.signedOut(); }},
                                      [this, presentation] {
                                          if (*presentation)
                                              m_sheets.close(**presentation);
                                      },
                                      m_chooser);
    QPointer<NewProjectSheet> guarded(sheet);
    m_presenting = true;
    *presentation = m_sheets.present({sheet, Styling::text(NewProjectText::title), sheet->primaryButton(), 560,
                                      [this] {
                                          m_presenting = false;
                                          m_services.navigation().sheetClosed();
                                          m_services.inbox()->load();
                                      },
                                      [guarded] { return !guarded || guarded->mayCancel(); }});
    if (!*presentation) {
        // Another sheet is up: the request is dropped rather than queued behind it.
        m_presenting = false;
        m_services.navigation().sheetClosed();
    }
}

}
