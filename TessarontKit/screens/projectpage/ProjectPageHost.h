// ProjectPageHost: the open project's page as the Projects section places it: a fresh page model
// for the project (each opening starts anew), loaded at once, fed with the inbox's role activity
// and the name of the account's computer when it has exactly one; its way back closes the project
// in the navigation.
#pragma once

#include "TessarontKit/app/Observable.h"
#include "TessarontKit/screens/inbox/InboxClock.h"

#include <QWidget>

#include <string>
#include <vector>

namespace tessaront {

class AppServices;
class ProjectPageView;
class SheetHost;

class ProjectPageHost : public QWidget {
public:
    // services and sheets outlive the host.
    ProjectPageHost(AppServices& services, SheetHost& sheets, const std::string& projectId, InboxClock clock = {},
                    QWidget* parent = nullptr);
    ~ProjectPageHost() override;

    ProjectPageView* page() const { return m_page; }

private:
    void feedActivity();

    AppServices& m_services;
    ProjectPageView* m_page = nullptr;
    std::vector<Subscription> m_subscriptions;
};

}
