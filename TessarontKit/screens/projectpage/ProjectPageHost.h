// ProjectPageHost: the Projects section: the project list, or, while the navigation has a project
// open, that project's page (a fresh page for each opening), fed with the inbox's role activity
// and the name of the account's computer when it has exactly one. The page's way back closes
// the project in the navigation, which shows the list again.
#pragma once

#include "TessarontKit/app/Observable.h"
#include "TessarontKit/screens/inbox/InboxClock.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QStackedWidget;

namespace tessaront {

class AppServices;
class ProjectPageView;
class SheetHost;

class ProjectPageHost : public QWidget {
public:
    // makeList builds the project list inside the given parent.
    ProjectPageHost(AppServices& services, SheetHost& sheets, std::function<QWidget*(QWidget* parent)> makeList,
                    InboxClock clock = {}, QWidget* parent = nullptr);
    ~ProjectPageHost() override;

    // The page shown now; null while the list shows.
    ProjectPageView* page() const { return m_page; }
    QWidget* list() const { return m_list; }

private:
    void follow();
    void feedActivity();

    AppServices& m_services;
    SheetHost& m_sheets;
    InboxClock m_clock;
    QStackedWidget* m_stack = nullptr;
    QWidget* m_list = nullptr;
    ProjectPageView* m_page = nullptr;
    std::optional<std::string> m_shown;
    std::vector<Subscription> m_subscriptions;
};

}
