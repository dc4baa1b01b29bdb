// ProjectsSection: the main view's Projects section: the project list while no project is open,
// and the open project's page in its place (a plain page with its name and the way back, until
// the project page takes it). It also presents the new-project sheet whenever the navigation asks
// for it, from the list's button or from elsewhere; when the sheet goes away the inbox loads
// again, so a created project shows in the list.
#pragma once

#include "TessarontKit/app/Observable.h"
#include "TessarontKit/screens/controls/SheetBinding.h"
#include "TessarontKit/screens/inbox/InboxClock.h"
#include "TessarontKit/screens/projects/RepositoryField.h"
#include "TessarontKit/shell/Navigation.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QStackedWidget;

namespace tessaront {

class AppServices;
class NewProjectSheet;
class ProjectsView;

class ProjectsSection : public QWidget {
public:
    // services and sheets outlive the section. chooser: none, the desktop's folder chooser.
    ProjectsSection(AppServices& services, SheetHost& sheets, InboxClock clock = {}, RepositoryField::Chooser chooser = {},
                    QWidget* parent = nullptr);
    ~ProjectsSection() override;

    // What builds the open project's page in place of the plain one (set before a project opens).
    using PageFactory = std::function<QWidget*(const std::string& projectId, QWidget* parent)>;
    void setPageFactory(PageFactory factory);

    ProjectsView* list() const { return m_list; }
    // The page of the open project; none while the list shows.
    QWidget* projectPage() const;
    // The new-project sheet shown now, if any.
    NewProjectSheet* newProjectSheet() const;

private:
    void render();
    SheetHost::Sheet makeNewProject();

    AppServices& m_services;
    SheetHost& m_sheets;
    RepositoryField::Chooser m_chooser;
    QStackedWidget* m_stack = nullptr;
    ProjectsView* m_list = nullptr;
    QWidget* m_page = nullptr;
    std::optional<std::string> m_pageProject;
    PageFactory m_pageFactory;
    // The new-project sheet, shown while the navigation asks for it.
    SheetBinding<SheetRequest> m_newProject;
    std::vector<Subscription> m_subscriptions;
};

}
