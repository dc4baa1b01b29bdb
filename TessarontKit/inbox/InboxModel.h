// InboxModel: the one inbox of the process, on the GUI thread: it loads the escalations and the
// projects together (then the roles' activity), answers an escalation at most once at a time,
// keeps the activity fresh while a view watches it, and empties itself at sign-out. Results that
// started before a reset are dropped, so one account's questions never show in the next one's.
#pragma once

#include "TessarontKit/app/ModelFrame.h"
#include "TessarontKit/inbox/InboxRepository.h"
#include "TessarontKit/inbox/InboxState.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tessaront {

// How an answer ended, so a screen knows whether to keep what the person typed.
struct AnswerEnd {
    enum class Kind {
        sent,      // stored: the answered escalation replaced the old one
        refused,   // not sent: the answer has a problem (message)
        busy,      // not sent: another answer for this escalation is under way
        failed,    // the service or the network failed (message)
        dropped,   // signed out, called off or reset meanwhile: nothing to say
    };
    Kind kind = Kind::dropped;
    std::optional<std::string> message;

    friend bool operator==(const AnswerEnd&, const AnswerEnd&) = default;
};

class InboxModel : public ModelFrame<InboxState>, public std::enable_shared_from_this<InboxModel> {
public:
    using State = InboxState;

    // The activity watch's periods: while a role runs or waits in the queue, and otherwise.
    static constexpr std::chrono::seconds busyPeriod{20};
    static constexpr std::chrono::seconds quietPeriod{60};
    // How long the escalations and projects of a load count as fresh.
    static constexpr std::chrono::seconds freshFor{30};

    static std::shared_ptr<InboxModel> create(InboxRepository repository, WorkContext context,
                                              std::function<void()> onSignedOut);

    std::int64_t openCount() const { return state().openCount(); }

    // Reloads escalations and projects, started together; when the escalations fail the projects
    // call is called off and neither list is stored. A failure becomes the inbox's message (a
    // signed-out one runs the signed-out action instead); a success clears it, and the activity
    // is refreshed before done runs. caller (one showing of a view) calls the load off when
    // that showing ends first.
    void load(std::function<void()> done = {}, CancellationToken caller = {});
    // Whether the escalations and projects are fresh: a load is under way, or one stored them
    // less than freshFor ago. A screen shown again need not load them then.
    bool fresh() const { return state().loading() || m_fresh; }
    // Reloads the roles' activity; every failure leaves it as it was, quietly.
    void refreshActivity(std::function<void()> done = {});
    // Refreshes the activity one period after another while showing is open: busyPeriod while a
    // role is running or queued, quietPeriod otherwise, chosen again at every round.
    void watchActivity(WorkScope& showing);
    std::chrono::milliseconds activityPeriod() const;
    // Answers one escalation (see AnswerEnd). A second answer for the same escalation while one
    // is under way sends nothing. A failure never becomes the inbox's message: it goes to done.
    void answer(const std::string& escalationId, EscalationAnswer answer, std::function<void(AnswerEnd)> done = {});
    void setFilter(InboxFilter filter);
    // Empties the inbox; answers of calls made before are dropped.
    void reset();

    // The callback runs after each load whose escalations were stored (the push source's looks).
    [[nodiscard]] Subscription observeLoads(std::function<void()> callback) const { return m_loads.subscribe(std::move(callback)); }

private:
    InboxModel(InboxRepository repository, WorkContext context, std::function<void()> onSignedOut);

    InboxRepository m_repository;
    Observers m_loads;
    bool m_fresh = false;
    PostHandle m_staleAt;
};

}
