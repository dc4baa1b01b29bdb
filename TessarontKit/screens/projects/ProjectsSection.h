// ProjectsSection: the main view's Projects section: the project list while no project is open,
// and the open project's page in its place. It also presents the new-project sheet whenever the
// navigation asks for it, from the list's button or from elsewhere; when the sheet goes away the
// inbox loads again, so a created project shows in the list.
#pragma once

#include "TessarontKit/app/Observable.h"
#include "TessarontKit/screens/controls/SheetBinding.h"
#include "TessarontKit/screens/projects/RepositoryField.h"
#include "TessarontKit/shell/Navigation.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QStackedWidget;

namespace tessaront {

class InboxModel;
class NewProjectModel;
class NewProjectSheet;
class ProjectsView;
class RunnersModel;
struct PageContext;

class ProjectsSection : public QWidget {
public:
    struct Services {
        // The projects of its state are the list.
        std::shared_ptr<InboxModel> inbox;
        // The account's computers: the one the repository lives on when it has exactly one.
        std::shared_ptr<RunnersModel> runners;
        // A fresh new-project form for each showing of the sheet.
        std::function<std::unique_ptr<NewProjectModel>()> newProject;
        // The open project's page.
        std::function<QWidget*(const std::string& projectId, QWidget* parent)> projectPage;
        // Chooses the repository's folder; none: the desktop's folder chooser.
        RepositoryField::Chooser chooser = {};
        // Puts a created project's webhook secret on the clipboard (the application's secret
        // clipboard).
        std::function<void(const std::string& secret)> copySecret = {};
    };

    // context outlives the section.
    ProjectsSection(Services services, PageContext& context, QWidget* parent = nullptr);
    ~ProjectsSection() override;

    ProjectsView* list() const { return m_list; }
    // The page of the open project; none while the list shows.
    QWidget* projectPage() const;
    // The new-project sheet shown now, if any.
    NewProjectSheet* newProjectSheet() const;

private:
    void render();
    SheetHost::Sheet makeNewProject();

    Services m_services;
    PageContext& m_context;
    QStackedWidget* m_stack = nullptr;
    ProjectsView* m_list = nullptr;
    QWidget* m_page = nullptr;
    std::optional<std::string> m_pageProject;
    // The new-project sheet, shown while the navigation asks for it.
    SheetBinding<SheetRequest> m_newProject;
    std::vector<Subscription> m_subscriptions;
};

}
