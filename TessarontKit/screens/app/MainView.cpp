#include "TessarontKit/screens/app/MainView.h"

#include "TessarontKit/shell/SidebarModel.h"
#include "TessarontKit/screens/app/SidebarView.h"
#include "TessarontKit/screens/controls/NotYetView.h"
#include "TessarontKit/screens/controls/Palette.h"
#include "TessarontKit/screens/controls/Styling.h"

#include <QHBoxLayout>
#include <QStackedWidget>

namespace tessaront {

MainView::MainView(std::shared_ptr<SidebarModel> sidebar, QWidget* parent) : QWidget(parent), m_sidebar(std::move(sidebar)) {
    Styling::fillBackground(*this, Palette::background());
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new SidebarView(m_sidebar, this));
    auto* divider = new QWidget(this);
    divider->setFixedWidth(1);
    Styling::fillBackground(*divider, Palette::line());
    layout->addWidget(divider);
    m_pages = new QStackedWidget(this);
    for (auto section : SidebarSections::all()) {
        auto title = SidebarSections::title(section);
        m_pages->addWidget(new NotYetView(QString::fromUtf8(title.data(), qsizetype(title.size())), m_pages));
    }
    layout->addWidget(m_pages, 1);
    auto show = [this] { m_pages->setCurrentIndex(int(m_sidebar->state().section)); };
    m_subscription = m_sidebar->observe(show);
    show();
}

MainView::~MainView() = default;

QWidget* MainView::currentPage() const { return m_pages->currentWidget(); }

}
