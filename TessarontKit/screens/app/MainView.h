// MainView: the signed-in main view: the sidebar, a divider, and the screen of the section shown.
// Sections whose screens come later show their placeholder page.
#pragma once

#include "TessarontKit/app/Observable.h"

#include <QWidget>

#include <memory>

class QStackedWidget;

namespace tessaront {

class SidebarModel;

class MainView : public QWidget {
public:
    explicit MainView(std::shared_ptr<SidebarModel> sidebar, QWidget* parent = nullptr);
    ~MainView() override;

    // The page of the section shown now.
    QWidget* currentPage() const;

private:
    std::shared_ptr<SidebarModel> m_sidebar;
    Subscription m_subscription;
    QStackedWidget* m_pages = nullptr;
};

}
