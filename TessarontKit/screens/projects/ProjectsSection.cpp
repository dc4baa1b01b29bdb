#include "TessarontKit/screens/projects/ProjectsSection.h"

#include "TessarontKit/screens/controls/Fonts.h"
#include "TessarontKit/screens/controls/Palette.h"
#include "TessarontKit/screens/controls/SheetBinding.h"
#include "TessarontKit/screens/controls/Styling.h"
#include "TessarontKit/screens/controls/TessarontButton.h"
#include "TessarontKit/screens/controls/TextLink.h"
#include "TessarontKit/projects/InstructionsModel.h"
#include "TessarontKit/screens/projects/InstructionViews.h"
#include "TessarontKit/screens/projects/NewProjectSheet.h"
#include "TessarontKit/screens/projects/ProjectsView.h"
#include "TessarontKit/shell/AppServices.h"

#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace tessaront {

namespace {

constexpr std::string_view backToProjects = "Projects";

// The open project until the project page takes this place: the way back, its name and its
// Instructions tab, whose instruction sheet it presents.
class PlainProjectPage : public QWidget {
public:
    PlainProjectPage(AppServices& services, SheetHost& sheets, Project project, QWidget* parent)
        : QWidget(parent), m_project(std::move(project)),
          m_model(std::make_unique<InstructionsModel>(ProjectRepository(services.api()), m_project.id, services.work(),
                                                      [&services] { services.signedOut(); })),
          m_sheet(sheets, [this](const std::string& scope) { return makeSheet(scope); },
                  [this](const std::string&) { m_model->closeSheet(); }) {
        Styling::fillBackground(*this, Palette::background());
        setAccessibleName(Styling::text(m_project.name));
        auto* outer = new QVBoxLayout(this);
        outer->setContentsMargins(0, 0, 0, 0);
        auto* scroll = new QScrollArea(this);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setFocusPolicy(Qt::NoFocus); // the page scrolls; Tab goes to its controls
        outer->addWidget(scroll);
        auto* content = new QWidget(scroll);
        Styling::fillBackground(*content, Palette::background());
        scroll->setWidget(content);
        auto* layout = new QVBoxLayout(content);
        layout->setContentsMargins(40, 28, 40, 28);
        layout->setSpacing(16);
        auto* back = new TextLink(Styling::text(backToProjects), content);
        connect(back, &QAbstractButton::clicked, this, [&services] { services.navigation().closeProject(); });
        layout->addWidget(back, 0, Qt::AlignLeft);
        layout->addWidget(Styling::label(Styling::text(m_project.name), Fonts::system(28, QFont::DemiBold), Palette::text(),
                                         Styling::Wrap::no, content));
        m_tab = new InstructionsTab(false,
                                    {{},
                                     [this](const std::string& scope) { m_model->edit(scope); },
                                     [this] { m_model->send(); },
                                     [this](const MessageForm& form) { m_model->setMessageForm(form); }},
                                    {}, content);
        layout->addWidget(m_tab);
        layout->addStretch(1);
        m_subscription = m_model->observe([this] { render(); });
        render();
        m_model->load();
    }
private:
    void render() {
        const auto& state = m_model->state();
        m_tab->set({m_project, state.instructions, state.loadError, state.messages, state.messageForm, state.sending,
                    state.sendError});
        auto scope = state.editing ? std::optional<std::string>(state.editing->scope) : std::nullopt;
        m_sheet.follow(scope);
        if (auto* sheet = scope ? m_sheet.content<InstructionSheet>(*scope) : nullptr)
            sheet->set(*state.editing, state.saving, state.saveError);
    }
    SheetHost::Sheet makeSheet(const std::string& scope) {
        auto* sheet = new InstructionSheet({[this](const InstructionForm& form) { m_model->setEditingText(form.text); },
                                            [this] { m_model->save(); }, [this] { m_model->closeSheet(); }});
        return {sheet, Styling::text(InstructionText::scopeTitle(scope)), sheet->saveButton(), 560, {},
                [this] { return !m_model->state().saving; }};
    }

    Project m_project;
    std::unique_ptr<InstructionsModel> m_model;
    InstructionsTab* m_tab = nullptr;
    SheetBinding<std::string> m_sheet;
    Subscription m_subscription;
};

}

ProjectsSection::ProjectsSection(AppServices& services, SheetHost& sheets, InboxClock clock,
                                 RepositoryField::Chooser chooser, QWidget* parent)
    : QWidget(parent), m_services(services), m_sheets(sheets), m_chooser(std::move(chooser)),
      m_newProject(sheets, [this](SheetRequest) { return makeNewProject(); },
                   [this](SheetRequest) {
                       // The list loads again, so a created project shows in it.
                       m_services.navigation().sheetClosed();
                       m_services.inbox()->load();
                   }) {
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

void ProjectsSection::setPageFactory(PageFactory factory) { m_pageFactory = std::move(factory); }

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
            // What the page changed shows in the list.
            m_list->reloadAtNextShow();
        }
        if (m_pageProject) {
            Project shown;
            shown.id = *m_pageProject;
            shown.name = *m_pageProject;
            for (const auto& project : m_services.inbox()->state().projects)
                if (project.id == *m_pageProject)
                    shown = project;
            m_page = m_pageFactory ? m_pageFactory(*m_pageProject, m_stack)
                                   : new PlainProjectPage(m_services, m_sheets, shown, m_stack);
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
    if (const auto& runners = m_services.runners()->state().runners; runners && runners->size() == 1)
        computer = runners->front().machineName;
    auto* sheet = new NewProjectSheet({ProjectRepository(m_services.api()), m_services.work(), computer,
                                       [this] { m_services.signedOut(); }},
                                      [this] { m_newProject.close(); },
                                      [this](const std::string& secret) { m_services.secretClipboard().copy(secret); },
                                      m_chooser);
    QPointer<NewProjectSheet> guarded(sheet);
    return {sheet, Styling::text(NewProjectText::title), sheet->primaryButton(), 560, {},
            [guarded] { return !guarded || guarded->mayCancel(); }};
}

}
