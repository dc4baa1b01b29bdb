// LocalPushSource: push messages without a push service. While a user is signed in it has the
// inbox loaded every minute, and at each load that stored the escalations (its own or any other:
// the main window's, a notification's) it hands every escalation that is open now and was not
// open at the previous look to the push handling, as the message a push service would have
// delivered. The first look after a sign-in or a start only records what is open, so a restart
// never shows old questions again. GUI thread only.
#pragma once

#include "TessarontKit/app/Observable.h"
#include "TessarontKit/app/WorkScope.h"
#include "TessarontKit/inbox/PushMessaging.h"

#include <chrono>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace tessaront {

class InboxModel;

class LocalPushSource final : public PushMessaging {
public:
    static constexpr std::chrono::seconds period{60};

    LocalPushSource(WorkContext context, std::shared_ptr<InboxModel> inbox);
    ~LocalPushSource() override;
    LocalPushSource(const LocalPushSource&) = delete;
    LocalPushSource& operator=(const LocalPushSource&) = delete;

    void setHandler(Handler handler) override;
    // Follows the signed-in user (none: signed out). A new user starts afresh: the next look only
    // records. While nobody is signed in nothing is loaded and no look counts.
    void follow(const std::optional<std::string>& userId);

private:
    void look();

    WorkScope m_scope; // the looks of one signed-in user
    std::shared_ptr<InboxModel> m_inbox;
    Handler m_handler;
    Subscription m_loads;
    std::optional<std::string> m_user;
    std::optional<std::set<std::string>> m_open; // none: nothing recorded since the sign-in
};

}
