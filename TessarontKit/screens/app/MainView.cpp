/*
 * Places the sidebar beside a stack of pages and lets the navigation state decide which one is on
 * top. The observer and the constructor both go through show(), the one place that makes pages and
 * records them in m_made. Nothing here connects the sidebar to the stack directly.
 */
#include "TessarontKit/screens/app/MainView.h"

#include "TessarontKit/screens/app/Sections.h"
#include "TessarontKit/screens/app/SidebarView.h"
#include "TessarontKit/screens/controls/PageStack.h"
#include "TessarontKit/screens/controls/Palette.h"
#include "TessarontKit/screens/controls/Styling.h"
#include "TessarontKit/shell/AppServices.h"

#include <QHBoxLayout>
#include <QStackedWidget>

namespace tessaront {

MainView::MainView(AppServices& services, SheetHost& sheets, QWidget* parent)
    : QWidget(parent), m_services(services),
      m_context{services.work(), services.clock(), services.links(), sheets, services.navigation()} {
    Styling::fillBackground(*this, Palette::background());
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new SidebarView(m_services.sidebar(), this));
    auto* divider = new QWidget(this);
    divider->setFixedWidth(1);
    Styling::fillBackground(*divider, Palette::line());
    layout->addWidget(divider);
    m_pages = new PageStack(this);
    layout->addWidget(m_pages, 1);

    auto& navigation = m_services.navigation();
    m_subscription = navigation.observe([this, &navigation] { show(navigation.state().section); });
    // Shows the starting section directly, so currentPage() has a page as soon as the view is
    // constructed.
    show(navigation.state().section);
}

MainView::~MainView() = default;

QWidget* MainView::currentPage() const { return m_pages->currentWidget(); }

void MainView::show(SidebarSection section) {
    auto made = m_made.find(section);
    if (made == m_made.end()) {
        auto* page = Sections::of(section).page(m_services, m_context, m_pages);
        m_pages->addWidget(page);
        made = m_made.emplace(section, page).first;
    }
    // The stack can only switch to a widget it already holds, which is why a new page is added and
    // recorded before this line.
    m_pages->setCurrentWidget(made->second);
}

}
