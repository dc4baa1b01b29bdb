#include "TessarontKit/inbox/LocalPushSource.h"

#include "TessarontKit/inbox/InboxModel.h"

namespace tessaront {

LocalPushSource::LocalPushSource(WorkContext context, std::shared_ptr<InboxModel> inbox)
    : m_scope(context.queue, context.pool), m_inbox(std::move(inbox)) {
    m_scope.callOff(); // nobody signed in yet
    m_loads = m_inbox->observeLoads([this] { look(); });
}

LocalPushSource::~LocalPushSource() { m_loads.reset(); }

void LocalPushSource::setHandler(Handler handler) { m_handler = std::move(handler); }

void LocalPushSource::follow(const std::optional<std::string>& userId) {
    if (userId == m_user)
        return;
    m_user = userId;
    m_open.reset();
    m_scope.callOff();
    if (!m_user)
        return;
    m_scope.renew();
    auto inbox = m_inbox;
    m_scope.every([] { return std::chrono::milliseconds(period); },
                  [inbox](std::function<void()> again) { inbox->load(std::move(again)); });
}

void LocalPushSource::look() {
    if (!m_user)
        return;
    auto open = m_inbox->state().openEscalations();
    std::set<std::string> now;
    for (const auto& escalation : open)
        now.insert(escalation.id);
    auto before = std::exchange(m_open, now);
    if (!before || !m_handler)
        return;
    std::set<std::string> handed; // an id listed twice is one question
    for (const auto& escalation : open)
        if (!before->contains(escalation.id) && handed.insert(escalation.id).second)
            m_handler(PushTarget::escalationPayload(escalation.id));
}

}
