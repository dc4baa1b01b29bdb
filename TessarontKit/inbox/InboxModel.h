// InboxModel: the one inbox of the process, on the GUI thread: it loads the escalations and the
// projects together (then the roles' activity), answers an escalation at most once at a time,
// keeps the activity fresh while a view watches it, and empties itself at sign-out. Results that
// started before a reset are dropped, so one account's questions never show in the next one's.
#pragma once

#include "TessarontKit/frame/ModelFrame.h"
#include "TessarontKit/inbox/InboxRepository.h"
#include "TessarontKit/inbox/InboxState.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tessaront {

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
    // that showing ends first. Only the latest load applies, and never one that started before an
    // answer was stored, so an answered escalation never comes back as open.
    void load(Done done = {}, CancellationToken caller = {});
    // Whether the escalations and projects are fresh: a load is under way, or one stored them
    // less than freshFor ago. A screen shown again need not load them then.
    bool fresh() const { return state().loading() || m_fresh; }
    // Reloads the roles' activity; every failure leaves it as it was, quietly.
    void refreshActivity(Done done = {});
    // Refreshes the activity one period after another while showing is open: busyPeriod while a
    // role is running or queued, quietPeriod otherwise, chosen again at every round.
    void watchActivity(WorkScope& showing);
    std::chrono::milliseconds activityPeriod() const;
    // Answers one escalation; done hears whether it was stored, and the words of an answer refused
    // before it was sent or of a failure. A second answer for the same escalation while one is
    // under way sends nothing and says nothing. A failure never becomes the inbox's message.
    void answer(const std::string& escalationId, EscalationAnswer answer, Done done = {});
    // Puts message on the inbox's notice line (see InboxState::notice).
    void tell(std::string message);
    void setFilter(InboxFilter filter);
    // Empties the inbox; answers of calls made before are dropped.
    void reset() override;

    // The callback runs after each load whose escalations were stored (the push source's looks).
    [[nodiscard]] Subscription observeLoads(std::function<void()> callback) const { return m_loads.subscribe(std::move(callback)); }
    // Whether the last load stored brought escalations or projects other than those it found.
    bool lastLoadChanged() const { return m_loadChanged; }

private:
    InboxModel(InboxRepository repository, WorkContext context, std::function<void()> onSignedOut);

    InboxRepository m_repository;
    Observers m_loads;
    std::uint64_t m_told = 0; // notices told so far
    bool m_fresh = false;
    bool m_loadChanged = false;
    PostHandle m_staleAt;
};

}
