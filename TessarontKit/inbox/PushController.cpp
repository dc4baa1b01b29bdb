/*
 * Turns push payloads into desktop notifications, and what the person does with them into answers
 * or navigation. A payload enters through deliver, is kept in m_shown under a new notification id,
 * and is read again when the notifier reports an action for that id. An action, a closing or
 * forget removes the entry, so one notification leads to one action at most. The inbox and
 * computers models are held weakly, and the code has a way on without them.
 */
#include "TessarontKit/inbox/PushController.h"

#include "TessarontKit/computers/RunnersModel.h"
#include "TessarontKit/inbox/InboxModel.h"
#include "TessarontKit/inbox/InboxText.h"
#include "TessarontKit/inbox/PushMessaging.h"

namespace tessaront {

namespace {

// The click and open keys both end in onOpen, as handleEscalation singles out only approve and
// reject.
std::vector<NotificationAction> escalationActions() {
    return {{NotificationActions::click, "Open"},
            {NotificationActions::approve, "Approve"},
            {NotificationActions::reject, "Reject"},
            {NotificationActions::open, "Open in Tessaront"}};
}

}

std::shared_ptr<PushController> PushController::create(Parts parts) {
    std::shared_ptr<PushController> controller(new PushController(std::move(parts)));
    // The handlers need a weak pointer to the finished object, so they are set here and not in the
    // constructor, where no shared pointer owns it yet.
    std::weak_ptr<PushController> weak = controller;
    controller->m_parts.messaging.setHandler([weak](const PushPayload& payload) {
        // The locked pointer keeps the controller alive until the call returns, even if its last
        // other owner lets go meanwhile.
        if (auto self = weak.lock())
            self->deliver(payload);
    });
    controller->m_parts.notifier.listen({
        [weak](std::uint64_t id, const std::string& action) {
            if (auto self = weak.lock())
                self->actionInvoked(id, action);
        },
        [weak](std::uint64_t id) {
            if (auto self = weak.lock())
                self->closed(id);
        },
    });
    return controller;
}

// The scope reads m_parts because parts has been moved from by then; this relies on m_parts being
// declared before m_scope.
PushController::PushController(Parts parts)
    : m_parts(std::move(parts)), m_scope(m_parts.context.queue, m_parts.context.pool) {}

// The handlers given to the messaging and the notifier hold the controller weakly: once it is gone
// they do nothing, and a controller made after it may have replaced them already.
PushController::~PushController() = default;

void PushController::deliver(const PushPayload& payload) {
    auto target = PushTarget::from(payload);
    if (!target)
        return;
    // Showing and refreshing do not depend on each other: without a notification server the models
    // are still refreshed. The notification is worded from what the inbox holds before that
    // refresh.
    if (m_parts.notifier.available())
        show(*target, payload);
    if (m_parts.foreground && m_parts.foreground())
        refreshModels();
}

void PushController::show(const PushTarget& target, const PushPayload& payload) {
    DesktopNotification notification;
    notification.id = m_nextId++;
    notification.soundName = soundName;
    if (target.kind == PushTarget::Kind::runners) {
        notification.title = "Tessaront";
        notification.body = "A computer of yours stopped answering.";
        notification.actions = {{NotificationActions::click, "Open"}};
    } else {
        auto inbox = m_parts.inbox.lock();
        // An escalation is found only if the inbox is there, so the next line uses inbox without
        // asking again. With no inbox, or an id it does not hold yet, the general words are shown.
        auto escalation = inbox ? inbox->state().escalation(target.id) : std::nullopt;
        auto text = escalation ? InboxText::notification(*escalation, inbox->state().source(*escalation))
                               : InboxText::notificationWithoutEscalation();
        notification.title = std::move(text.title);
        notification.body = std::move(text.body);
        notification.actions = escalationActions();
    }
    // Recorded before it is shown, so that an event finds its entry however early it comes.
    m_shown[notification.id] = payload;
    m_parts.notifier.show(notification);
}

void PushController::actionInvoked(std::uint64_t id, const std::string& action) {
    auto found = m_shown.find(id);
    if (found == m_shown.end())
        return;
    // One action per notification: the server closes it, and a repeated signal answers nothing.
    auto payload = std::move(found->second);
    m_shown.erase(found);
    auto target = PushTarget::from(payload);
    if (!target)
        return;
    // The action key is not looked at here, since this kind offers nothing but "Open".
    if (target->kind == PushTarget::Kind::runners)
        openRunners();
    else
        handleEscalation(action, target->id);
}

// Erasing an id that has already gone does nothing, so a closing after an action or after forget
// changes nothing.
void PushController::closed(std::uint64_t id) { m_shown.erase(id); }

void PushController::forget() {
    // What the last account was asked stays on no screen after it signed out.
    for (const auto& [id, payload] : m_shown)
        m_parts.notifier.close(id);
    // An action that still arrives for one of these finds no entry, and so cannot answer under the
    // next account.
    m_shown.clear();
}

void PushController::handleEscalation(const std::string& action, const std::string& escalationId) {
    std::optional<EscalationAnswerKind> kind;
    if (action == NotificationActions::approve)
        kind = EscalationAnswerKind::approve;
    else if (action == NotificationActions::reject)
        kind = EscalationAnswerKind::reject;
    // Every key other than approve and reject lands here, so an unknown one opens the escalation
    // and never sends an answer.
    if (!kind) {
        if (m_parts.onOpen)
            m_parts.onOpen(escalationId);
        return;
    }
    EscalationAnswer answer{*kind, std::nullopt, std::nullopt};
    if (auto inbox = m_parts.inbox.lock()) {
        // The model's guard holds: a second answer while one is on its way sends nothing. What it
        // ends with shows in the inbox when the person answers there.
        inbox->answer(escalationId, std::move(answer));
        return;
    }
    // Without a model the answer goes straight to the repository. The work holds copies and not
    // the controller, and its outcome is dropped.
    m_scope.run([repository = m_parts.repository, escalationId, answer](const CancellationToken& cancel) {
        repository.answer(escalationId, answer, cancel);
    }, [](Outcome<void>) {});
}

void PushController::openRunners() {
    if (m_parts.onOpenRunners)
        m_parts.onOpenRunners();
    if (auto runners = m_parts.runners.lock())
        runners->refresh();
}

void PushController::refreshModels() {
    // Holds the weak pointer itself instead of the controller, because it may run only when the
    // inbox load has ended. It runs however that load ended, or at once when there is no inbox.
    auto refreshRunners = [runners = m_parts.runners] {
        if (auto alive = runners.lock())
            alive->refresh();
    };
    if (auto inbox = m_parts.inbox.lock())
        inbox->load([refreshRunners](const Ended&) { refreshRunners(); });
    else
        refreshRunners();
}

}
