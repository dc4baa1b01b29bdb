// ProjectPageHost: the open project's page as the Projects section places it: the page over the
// fresh page model it is given (each opening starts anew), loaded at once, fed with the inbox's
// role activity, and handed this computer's connection keys and sign-in exactly while its runner
// runs.
#pragma once

#include "TessarontKit/app/Observable.h"

#include <QWidget>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tessaront {

class ConnectorKeys;
class ConnectorSignIn;
class InboxModel;
class ProjectPageModel;
class ProjectPageView;
class SuggestionIconLoader;
struct PageContext;

class ProjectPageHost : public QWidget {
public:
    struct Services {
        std::shared_ptr<ProjectPageModel> model;
        // Whose state holds the roles' activity.
        std::shared_ptr<InboxModel> inbox;
        // The name of the account's computer when it has exactly one.
        std::optional<std::string> computer;
        // True while this computer's runner runs; outlives the host.
        const Observable<bool>& running;
        // This computer's connection keys and browser sign-in (none without a browser); both
        // outlive the host.
        ConnectorKeys& keys;
        ConnectorSignIn* signer = nullptr;
        // The page's loader of suggestion icons; none: plain squares.
        std::unique_ptr<SuggestionIconLoader> icons;
    };

    // context outlives the host.
    ProjectPageHost(Services services, PageContext& context, QWidget* parent = nullptr);
    ~ProjectPageHost() override;

    ProjectPageView* page() const { return m_page; }

private:
    void feedActivity();
    void followRunner();

    std::shared_ptr<InboxModel> m_inbox;
    const Observable<bool>& m_running;
    ConnectorKeys& m_keys;
    ConnectorSignIn* m_signer;
    std::unique_ptr<SuggestionIconLoader> m_icons;
    ProjectPageView* m_page = nullptr;
    std::vector<Subscription> m_subscriptions;
};

}
