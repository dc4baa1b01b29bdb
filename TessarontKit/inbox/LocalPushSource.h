// LocalPushSource: push messages without a push service, following the account's notification
// switches as the service's pushes would. While a user is signed in it reads the switches and has
// the inbox loaded every minute, and at each load that stored the escalations (its own or any
// other: the main window's, a notification's) it hands every urgent escalation that is open now
// and was not open at the previous look to the push handling, while "Urgent escalations" is on.
// While "Runner is silent" is on it also reads the account's computers every minute and hands
// over, once, each computer whose last heartbeat is 30 minutes old, and again only after it has
// been seen since. The first look after a sign-in or a start (and the first at the computers
// after the switch came on) only records, so a restart never shows old news again. GUI thread
// only.
#pragma once

#include "TessarontKit/account/AccountRepository.h"
#include "TessarontKit/frame/Observable.h"
#include "TessarontKit/frame/SharedList.h"
#include "TessarontKit/frame/WorkScope.h"
#include "TessarontKit/computers/ComputerRepository.h"
#include "TessarontKit/inbox/PushMessaging.h"
#include "TessarontKit/service/WallClock.h"
#include "contracts/EscalationRecords.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tessaront {

class InboxModel;
class SettingsModel;

class LocalPushSource final : public PushMessaging {
public:
    static constexpr std::chrono::seconds period{60};
    // A computer whose last heartbeat is this old has gone silent.
    static constexpr std::chrono::minutes silentAfter{30};

    struct Parts {
        WorkContext context;
        std::shared_ptr<InboxModel> inbox;
        // The switches as the settings screen last loaded or saved them, taken as they change.
        std::shared_ptr<SettingsModel> settings;
        // Where the switches and the computers are read at each look.
        AccountRepository account;
        ComputerRepository computers;
        // The time a heartbeat's age is counted to.
        WallClock clock = {};
    };

    explicit LocalPushSource(Parts parts);
    ~LocalPushSource() override;
    LocalPushSource(const LocalPushSource&) = delete;
    LocalPushSource& operator=(const LocalPushSource&) = delete;

    void setHandler(Handler handler) override;
    // Follows the signed-in user (none: signed out). A new user starts afresh: the next look only
    // records, and the switches are not known until read. While nobody is signed in nothing is
    // loaded and no look counts.
    void follow(const std::optional<std::string>& userId);

private:
    void readSwitches(std::function<void()> done);
    void look();
    void lookAtComputers(std::function<void()> done);
    void noteComputers(const std::vector<Runner>& computers);

    Parts m_parts;
    WorkScope m_scope; // the looks of one signed-in user
    Handler m_handler;
    std::vector<Subscription> m_subscriptions;
    std::optional<std::string> m_user;
    std::optional<NotificationSettings> m_switches; // none: not read since the sign-in
    std::optional<std::set<std::string>> m_open;    // none: nothing recorded since the sign-in
    SharedList<Escalation> m_looked;                 // the list m_open was taken from
    std::optional<std::set<std::string>> m_silent;  // none: computers not looked at since
};

}
