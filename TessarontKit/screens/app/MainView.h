// MainView: the signed-in main view: the sidebar, a divider, and the page of the section the
// navigation shows. Each page is made from its row of the section table when its section is first
// shown, with the one page context the view owns, and kept while the view lives (a section keeps
// its place when the user comes back).
#pragma once

#include "TessarontKit/app/Observable.h"
#include "TessarontKit/screens/controls/PageContext.h"
#include "TessarontKit/shell/Navigation.h"

#include <QWidget>

#include <map>

class QStackedWidget;

namespace tessaront {

class AppServices;

class MainView : public QWidget {
public:
    // services and sheets (the window's sheet host) outlive the view.
    MainView(AppServices& services, SheetHost& sheets, QWidget* parent = nullptr);
    ~MainView() override;

    // The page of the section shown now.
    QWidget* currentPage() const;

private:
    void show(SidebarSection section);

    AppServices& m_services;
    PageContext m_context;
    Subscription m_subscription;
    QStackedWidget* m_pages = nullptr;
    std::map<SidebarSection, QWidget*> m_made;
};

}
