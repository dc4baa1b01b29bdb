// PushController: what becomes of a push message and of the person's answer to its notification.
// A message about an escalation shows a notification with Approve, Reject and Open; when the
// window is in front the inbox and the computers are reloaded too. Approve and Reject answer the
// escalation on the spot (through the inbox model while it lives, so one send per escalation
// holds), Open or a click on the notification opens it in the main window, and a message about a
// silent computer opens the computers list. Only actions of notifications this controller showed
// count. GUI thread only; the models are held weakly.
#pragma once

#include "TessarontKit/frame/WorkScope.h"
#include "TessarontKit/inbox/InboxRepository.h"
#include "TessarontKit/inbox/Notifier.h"
#include "TessarontKit/inbox/PushTarget.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace tessaront {

class InboxModel;
class PushMessaging;
class ComputersModel;

class PushController : public std::enable_shared_from_this<PushController> {
public:
    inline static const std::string soundName = "message-new-instant";

    struct Parts {
        WorkContext context;
        Notifier& notifier;
        // Outlives the controller; its messages come to deliver().
        PushMessaging& messaging;
        InboxRepository repository;
        std::weak_ptr<InboxModel> inbox;
        std::weak_ptr<ComputersModel> runners;
        // The main window is the active window: a message then also reloads what it shows.
        std::function<bool()> foreground;
        // Shows the escalation in the main window and brings the window forward.
        std::function<void(const std::string& escalationId)> onOpen;
        // Shows the computers list and brings the window forward.
        std::function<void()> onOpenRunners;
    };

    // Takes the messaging's messages and the notifier's events from now on.
    static std::shared_ptr<PushController> create(Parts parts);
    ~PushController();
    PushController(const PushController&) = delete;
    PushController& operator=(const PushController&) = delete;

    // A message arrived.
    void deliver(const PushPayload& payload);
    // The person used action on notification id; ignored for an id this controller did not show
    // or that was already answered.
    void actionInvoked(std::uint64_t id, const std::string& action);
    // The notification went away without an action.
    void closed(std::uint64_t id);
    // Forgets every notification shown so far (a sign-out): their actions no longer count.
    void forget();

    // The notifications shown and not yet acted on, by id.
    const std::map<std::uint64_t, PushPayload>& shown() const { return m_shown; }

private:
    explicit PushController(Parts parts);

    void show(const PushTarget& target, const PushPayload& payload);
    void handleEscalation(const std::string& action, const std::string& escalationId);
    void openRunners();
    void refreshModels();

    Parts m_parts;
    WorkScope m_scope; // answers sent without the inbox model
    std::uint64_t m_nextId = 1;
    std::map<std::uint64_t, PushPayload> m_shown;
};

}
